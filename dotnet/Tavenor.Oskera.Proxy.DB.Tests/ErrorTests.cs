// Every refusal with the system's identity: each null argument names its declared argument,
// the proxies' function identities and parameter texts reach .NET whole, and the runtime's
// own refusals become the .NET exceptions callers catch.
namespace Tavenor.Oskera.Proxy.DB.Tests;

[Collection("Runtime")]
public sealed class ErrorTests
{
    public static TheoryData<string, string> NullCases()
    {
        var data = new TheoryData<string, string>();
        foreach (var c in NullArgumentCases.All)
        {
            data.Add(c.Member, c.Argument);
        }
        return data;
    }

    // The expected identity is the C++ proxy's, from the same operation records as its own
    // identity table: the refusing converter's function, file and line, and the record's text.
    [Theory]
    [MemberData(nameof(NullCases))]
    public void NullArgumentCarriesTheProxysIdentity(string member, string argument)
    {
        var expected = NullArgumentCases.All.Single(c => c.Member == member && c.Argument == argument);
        using var d = new Disposer();
        var refused = Assert.Throws<ArgumentNullExceptionProxy>(() => expected.Call(d));
        Assert.Equal(argument, refused.ParamName);
        Assert.NotNull(refused.FunctionId);
        Assert.Equal(expected.Function, refused.FunctionId.Function);
        Assert.Equal(expected.File, refused.FunctionId.File);
        if (expected.Line != 0)
        {
            Assert.Equal(expected.Line, refused.FunctionId.Line);
        }
        else
        {
            // The foundation's own string and list converters: hand-written, not described.
            Assert.True(refused.FunctionId.Line > 0);
        }
        Assert.Equal(expected.ParameterText, refused.ParameterText);
        Assert.False(string.IsNullOrEmpty(refused.Message));
    }

    [Fact]
    public void IdentitiesAreTheProxiesOwn()
    {
        using var d = new Disposer();
        var table = d.Add(new ExportFontTableProxy());
        var refused = Assert.Throws<ArgumentNullExceptionProxy>(() => table.ContainsKey(null));
        Assert.Equal("exportfontKey", refused.ParamName);
        Assert.Equal("APIExportFontKeyProxyTypeConverter::ManagedToNative", refused.FunctionId!.Function);
        Assert.StartsWith(@"Source\Foundation\InterfaceAPI\inc\", refused.FunctionId.File, StringComparison.Ordinal);
        Assert.False(string.IsNullOrEmpty(refused.ParameterText));

        var layer = d.Add(new ExportLayerInfoProxy());
        var list = Assert.Throws<ArgumentNullExceptionProxy>(() => layer.SetLayerModifiers(null));
        Assert.Equal("layermodifiers", list.ParamName);
        Assert.Equal("InternalAPITypeConverter::ManagedToNative", list.FunctionId!.Function);

        var key = Assert.Throws<ArgumentNullExceptionProxy>(() => new ExportFontKeyProxy((string?)null));
        Assert.Equal("originalFontName", key.ParamName);
        // Callers catch it as the .NET type it derives from.
        Assert.IsAssignableFrom<ArgumentNullException>(key);
    }
}
