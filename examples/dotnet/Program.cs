// Edits a font and a layer table the way a .NET caller does: proxies in using declarations,
// tables as dictionaries, walks with foreach, refusals caught as the .NET types they derive from.
using Tavenor.Oskera.Proxy.DB;

using var application = new OskeraApplication();

using var fonts = new ExportFontTableProxy();
foreach (var (original, destination) in new[] { ("Arial", "Helvetica"), ("MS Gothic", "ＭＳ ゴシック"), ("Times", "Times New Roman") })
{
    using var key = new ExportFontKeyProxy(original);
    using var info = new ExportFontInfoProxy(destination);
    fonts.Add(key, info);
}

// Edit: Times goes, Arial maps elsewhere.
using (var times = new ExportFontKeyProxy("Times"))
{
    fonts.Remove(times);
}
using (var arial = new ExportFontKeyProxy("Arial"))
using (var liberation = new ExportFontInfoProxy("Liberation Sans"))
{
    fonts[arial] = liberation;
}

Console.WriteLine($"fonts: {fonts.Count}");
foreach (var (key, info) in fonts)
{
    using (key)
    using (info)
    {
        Console.WriteLine($"  {key.OriginalFontName} -> {info.DestinationFontName}");
    }
}

using var layers = new ExportLayerTableProxy();
using (var walls = new ExportLayerKeyProxy("Walls", "", SpecialTypeProxy.ExteriorWall))
using (var layer = new ExportLayerInfoProxy { LayerName = "A-WALL-EXTR-FULL", CategoryType = LayerCategoryTypeProxy.Model, ColorNumber = 1 })
using (var phase = new LayerModifierProxy(ModifierTypeProxy.PhaseStatus, "-"))
{
    layer.SetLayerModifiers([phase]);
    layers.Add(walls, layer);
}
foreach (var (key, info) in layers)
{
    using (key)
    using (info)
    {
        var modifiers = info.GetLayerModifiers();
        Console.WriteLine($"layer: {key.CategoryName} {key.SpecialType} -> {info.LayerName}, modifiers {string.Join(", ", modifiers.Select(m => $"{m.ModifierType} \"{m.Separator}\""))}");
        foreach (var m in modifiers)
        {
            m.Dispose();
        }
    }
}

try
{
    fonts.Add(null, null);
}
catch (ArgumentNullException e)
{
    Console.WriteLine($"refused: {e.ParamName}");
}
