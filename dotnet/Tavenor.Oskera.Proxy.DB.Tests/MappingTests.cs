// Mapping files through the tool's own reader and writer: load, edit, save and load again;
// a malformed file's faults with their places; a file that cannot be written.
namespace Tavenor.Oskera.Proxy.DB.Tests;

[Collection("Runtime")]
public sealed class MappingTests
{
    private static string Example =>
        Environment.GetEnvironmentVariable("INTERFACEAPI_EXAMPLE_FILE")
        ?? throw new InvalidOperationException("INTERFACEAPI_EXAMPLE_FILE names the bundled example");

    [Fact]
    public void LoadedTablesSaveAndLoadAgainWithTheEdits()
    {
        var before = Balance.Now();
        string written = Path.Combine(Path.GetTempPath(), $"iapi-{Guid.NewGuid():N}.exportmap");
        try
        {
            int layers;
            using (var tables = Mapping.Load(Example))
            {
                Assert.True(tables.Font.Count > 0);
                layers = tables.Layer.Count;
                using var key = new ExportFontKeyProxy("Comic Sans MS");
                using var info = new ExportFontInfoProxy("Comic Sans");
                tables.Font[key] = info;
                Mapping.Save(tables, written);
            }
            Assert.Empty(Mapping.Check(written));
            using (var again = Mapping.Load(written))
            using (var key = new ExportFontKeyProxy("Comic Sans MS"))
            using (var info = again.Font[key])
            {
                Assert.Equal("Comic Sans", info.DestinationFontName);
                Assert.Equal(layers, again.Layer.Count);
            }
        }
        finally
        {
            File.Delete(written);
        }
        Assert.Equal(before, Balance.Now());
    }

    [Fact]
    public void AMalformedFileGivesEveryFaultWithItsPlace()
    {
        string broken = Path.Combine(Path.GetTempPath(), $"iapi-{Guid.NewGuid():N}.exportmap");
        File.WriteAllText(broken, "this is no mapping\n");
        try
        {
            var faults = Mapping.Check(broken);
            Assert.NotEmpty(faults);
            Assert.Equal(1, faults[0].Line);
            Assert.True(faults[0].Column >= 1);
            var refused = Assert.Throws<MappingFormatException>(() => Mapping.Load(broken));
            Assert.Equal(faults, refused.Diagnostics);
            Assert.IsAssignableFrom<FormatException>(refused);
        }
        finally
        {
            File.Delete(broken);
        }
        var missing = Assert.Single(Mapping.Check("/nonexistent/file.exportmap"));
        Assert.Equal((0, 0), (missing.Line, missing.Column));
    }

    [Fact]
    public void AFileThatCannotBeWrittenIsAnIOException()
    {
        using var tables = Mapping.Load(Example);
        Assert.Throws<IOException>(() => Mapping.Save(tables, "/nonexistent/written.exportmap"));
        Assert.Throws<ArgumentNullException>(() => Mapping.Save(tables, null!));
    }
}
