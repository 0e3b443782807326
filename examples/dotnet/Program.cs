// Edits an export mapping file the way a .NET caller does: the tables loaded by the tool's own
// reader, proxies in using declarations, tables as dictionaries, walks with foreach, refusals
// caught as the .NET types they derive from, and the result written back.
//
//     dotnet run --project examples/dotnet -- IN.exportmap OUT.exportmap
using Tavenor.Oskera.Proxy.DB;

if (args.Length != 2)
{
    Console.Error.WriteLine("usage: ExportMapEditor IN.exportmap OUT.exportmap");
    return 2;
}

using var application = new OskeraApplication();
using (var tables = Mapping.Load(args[0]))
{
    var fonts = tables.Font;
    Console.WriteLine($"fonts: {fonts.Count}");

    // Edit: Arial maps elsewhere, and Comic Sans MS is mapped.
    using (var arial = new ExportFontKeyProxy("Arial"))
    using (var liberation = new ExportFontInfoProxy("Liberation Sans"))
    {
        fonts[arial] = liberation;
    }
    using (var comic = new ExportFontKeyProxy("Comic Sans MS"))
    using (var comicInfo = new ExportFontInfoProxy("Comic Neue"))
    {
        fonts.Add(comic, comicInfo);
    }

    foreach (var (key, info) in fonts)
    {
        using (key)
        using (info)
        {
            Console.WriteLine($"  {key.OriginalFontName} -> {info.DestinationFontName}");
        }
    }

    // A layer with its modifiers.
    using (var walls = new ExportLayerKeyProxy("Walls", "", SpecialTypeProxy.ExteriorWall))
    using (var layer = new ExportLayerInfoProxy { LayerName = "A-WALL-EXTR-FULL", CategoryType = LayerCategoryTypeProxy.Model, ColorNumber = 1 })
    using (var phase = new LayerModifierProxy(ModifierTypeProxy.PhaseStatus, "-"))
    {
        layer.SetLayerModifiers([phase]);
        tables.Layer[walls] = layer;
        using var found = tables.Layer[walls];
        var modifiers = found.GetLayerModifiers();
        Console.WriteLine($"layer: Walls ExteriorWall -> {found.LayerName}, modifiers {string.Join(", ", modifiers.Select(m => $"{m.ModifierType} \"{m.Separator}\""))}");
        foreach (var m in modifiers)
        {
            m.Dispose();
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

    Mapping.Save(tables, args[1]);
}
Console.WriteLine($"written: {Mapping.Check(args[1]).Count} faults");
return 0;
