// One application for the whole test run, and the suites run one at a time: the counters
// they read are process-wide.
namespace Tavenor.Oskera.Proxy.DB.Tests;

public sealed class ApplicationFixture : IDisposable
{
    public OskeraApplication Application { get; } = new(hospiceCapacity: 1024);

    public void Dispose() => Application.Dispose();
}

[CollectionDefinition("Runtime", DisableParallelization = true)]
public sealed class RuntimeTests : ICollectionFixture<ApplicationFixture>;

/// <summary>Disposes what a test made, at its end.</summary>
public sealed class Disposer : IDisposable
{
    private readonly List<IDisposable> _made = [];

    public T Add<T>(T proxy) where T : IDisposable
    {
        _made.Add(proxy);
        return proxy;
    }

    public void Dispose()
    {
        foreach (var proxy in _made)
        {
            proxy.Dispose();
        }
    }
}

/// <summary>What the counters say once the collectors and the hospice have settled.</summary>
internal static class Balance
{
    /// <summary>Host objects neither disposed nor finalised, and live handles, after settling.</summary>
    internal static (long Unsettled, long Handles, long Native) Now()
    {
        for (int round = 0; round < 4; ++round)
        {
            OskeraApplication.Settle();
        }
        var s = OskeraApplication.Statistics;
        return (s.ObjectsCreated - s.ObjectsDisposed - s.ObjectsFinalized, s.HandlesLive, s.NativeObjectsAlive);
    }
}
