// Every family through the .NET protocols: constructors, properties, the table as a
// read-only dictionary and an enumerable, the iterator as an enumerator, the modifier lists.
namespace Tavenor.Oskera.Proxy.DB.Tests;

[Collection("Runtime")]
public sealed class ProtocolTests
{
    [Fact]
    public void FontTableAnswersAsADictionaryAndWalksInKeyOrder()
    {
        using var d = new Disposer();
        var table = d.Add(new ExportFontTableProxy());
        foreach (var (key, info) in new[] { ("Times", "Liberation Serif"), ("Arial", "Helvetica") })
        {
            table.Add(d.Add(new ExportFontKeyProxy(key)), d.Add(new ExportFontInfoProxy(info)));
        }
        var arial = d.Add(new ExportFontKeyProxy("Arial"));
        var courier = d.Add(new ExportFontKeyProxy("Courier"));

        Assert.Equal(2, table.Count);
        Assert.True(table.ContainsKey(d.Add(new ExportFontKeyProxy(arial))));
        Assert.False(table.ContainsKey(courier));
        Assert.Equal("Helvetica", d.Add(table[arial]).DestinationFontName);
        Assert.Throws<KeyNotFoundException>(() => table[courier]);
        Assert.False(table.TryGetValue(courier, out _));
        Assert.True(table.TryGetValue(arial, out var found));
        Assert.Equal("Helvetica", d.Add(found).DestinationFontName);
        Assert.Null(table.GetExportFontInfo(courier));

        Assert.Equal(["Arial", "Times"], table.GetKeys().Select(k => d.Add(k).OriginalFontName));
        Assert.Equal(["Helvetica", "Liberation Serif"],
                     table.GetValues().Select(v => d.Add(v).DestinationFontName));
        IReadOnlyDictionary<ExportFontKeyProxy, ExportFontInfoProxy> dictionary = table;
        Assert.Equal(2, dictionary.Keys.Count());
        Assert.Equal(["Arial:Helvetica", "Times:Liberation Serif"],
                     table.Select(p => $"{d.Add(p.Key).OriginalFontName}:{d.Add(p.Value).DestinationFontName}"));

        table[courier] = d.Add(new ExportFontInfoProxy("Courier New"));
        table.Remove(arial);
        Assert.Equal(["Courier", "Times"], table.GetKeys().Select(k => d.Add(k).OriginalFontName));
        table.Clear();
        Assert.Empty(table);
    }

    [Fact]
    public void IteratorStepsResetsAndRefusesATableChangedUnderIt()
    {
        using var d = new Disposer();
        var table = d.Add(new ExportLinetypeTableProxy());
        table.Add(d.Add(new ExportLinetypeKeyProxy("Dash")), d.Add(new ExportLinetypeInfoProxy("DASHED")));
        using var it = table.GetLinetypeTableIterator();
        Assert.False(it.IsDone());
        Assert.True(it.MoveNext());
        Assert.Equal("Dash", d.Add(it.Current.Key).OriginalLinetypeName);
        Assert.False(it.MoveNext());
        Assert.True(it.IsDone());
        it.Reset();
        Assert.True(it.MoveNext());

        table.Clear();
        var refused = Assert.Throws<ApplicationExceptionProxy>(() => it.MoveNext());
        Assert.Contains("changed", refused.Message, StringComparison.Ordinal);
    }

    [Fact]
    public void ValueFamiliesKeepTheirValues()
    {
        using var d = new Disposer();
        var weight = d.Add(new ExportLineweightKeyProxy(3));
        weight.OriginalLineweight = 7;
        Assert.Equal(7, weight.OriginalLineweight);
        var weights = d.Add(new ExportLineweightTableProxy());
        weights.Add(weight, d.Add(new ExportLineweightInfoProxy("0.13 mm")));
        Assert.Equal("0.13 mm", d.Add(weights[d.Add(new ExportLineweightKeyProxy(7))]).DestinationLineweightName);

        // Beyond the basic plane, and the empty string, which is not null.
        var pattern = d.Add(new ExportPatternKeyProxy(FillPatternTargetProxy.Model, "Ｍ😀"));
        Assert.Equal(FillPatternTargetProxy.Model, pattern.OriginalFillPatternType);
        Assert.Equal("Ｍ😀", pattern.OriginalFillPatternName);
        pattern.OriginalFillPatternName = "";
        Assert.Equal("", pattern.OriginalFillPatternName);
        var defaults = d.Add(new ExportPatternKeyProxy());
        Assert.Equal(FillPatternTargetProxy.Drafting, defaults.OriginalFillPatternType);
    }

    [Fact]
    public void LayerInfoListsTakeAndGiveModifierCopies()
    {
        using var d = new Disposer();
        var key = d.Add(new ExportLayerKeyProxy("Walls", "", SpecialTypeProxy.ExteriorWall));
        var info = d.Add(new ExportLayerInfoProxy { CategoryType = LayerCategoryTypeProxy.Model, ColorNumber = 1 });
        var phase = d.Add(new LayerModifierProxy(ModifierTypeProxy.PhaseStatus, "-"));
        var workset = d.Add(new LayerModifierProxy(ModifierTypeProxy.Workset, "_"));
        info.SetLayerModifiers([phase, workset]);
        info.AddCutLayerModifier(workset);
        phase.Separator = "changed after the copy";

        var table = d.Add(new ExportLayerTableProxy());
        table.Add(key, info);
        var found = d.Add(table[key]);
        Assert.Equal([ModifierTypeProxy.PhaseStatus, ModifierTypeProxy.Workset],
                     found.GetLayerModifiers().Select(m => d.Add(m).ModifierType));
        Assert.Equal(["-", "_"], found.GetLayerModifiers().Select(m => d.Add(m).Separator));
        Assert.Single(found.GetCutLayerModifiers(), m => d.Add(m).Separator == "_");
        found.RemoveLayerModifier(phase);
        found.ClearCutLayerModifiers();
        Assert.Single(found.GetLayerModifiers(), m => d.Add(m).ModifierType == ModifierTypeProxy.Workset);
        Assert.Empty(found.GetCutLayerModifiers());
        Assert.Equal(SpecialTypeProxy.ExteriorWall, key.SpecialType);
        Assert.Equal(LayerCategoryTypeProxy.Model, found.CategoryType);
    }

    [Fact]
    public void DisposeEndsTheProxyAtOnceAndTwiceIsNoChange()
    {
        var key = new ExportFontKeyProxy("Arial");
        Assert.True(key.IsValidObject());
        key.Dispose();
        key.Dispose();
        // A disposed proxy's calls raise ObjectDisposedException, which InvalidObjectExceptionProxy is too.
        Assert.Throws<ObjectDisposedException>(() => key.OriginalFontName);
        Assert.Throws<ObjectDisposedException>(() => key.IsValidObject());
    }
}
