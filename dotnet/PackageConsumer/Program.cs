// Maps one font through the installed package and shows that null is refused by name.
using Tavenor.Oskera.Proxy.DB;

using var application = new OskeraApplication();
using var table = new ExportFontTableProxy();
using var key = new ExportFontKeyProxy("Arial");
using var info = new ExportFontInfoProxy("Helvetica");
table.Add(key, info);
foreach (var (k, v) in table)
{
    Console.WriteLine($"{k.OriginalFontName} -> {v.DestinationFontName}");
    k.Dispose();
    v.Dispose();
}
try
{
    table.ContainsKey(null);
}
catch (ArgumentNullExceptionProxy e)
{
    Console.WriteLine($"null refused: {e.ParamName}");
}
