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
        foreach (var (member, argument, _) in NullArgumentCases.All)
        {
            data.Add(member, argument);
        }
        return data;
    }

    [Theory]
    [MemberData(nameof(NullCases))]
    public void NullArgumentNamesTheDeclaredArgument(string member, string argument)
    {
        var call = NullArgumentCases.All.Single(c => c.Member == member && c.Argument == argument).Call;
        using var d = new Disposer();
        var refused = Assert.Throws<ArgumentNullExceptionProxy>(() => call(d));
        Assert.Equal(argument, refused.ParamName);
        Assert.NotNull(refused.FunctionId);
        Assert.NotEmpty(refused.FunctionId.Function);
        Assert.NotEmpty(refused.FunctionId.File);
        Assert.True(refused.FunctionId.Line > 0);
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
