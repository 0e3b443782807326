// Ownership under the .NET collector: proxies the program drops are finalised on the
// runtime's finaliser thread into the hospice, never destroyed there while it has room;
// Dispose ends them at once; a million dropped proxies leave every count balanced.
using System.Runtime.CompilerServices;

namespace Tavenor.Oskera.Proxy.DB.Tests;

[Collection("Runtime")]
public sealed class OwnershipTests(ApplicationFixture fixture)
{
    [MethodImpl(MethodImplOptions.NoInlining)]
    private static void Drop(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            _ = new ExportFontKeyProxy("Arial");
        }
    }

    private static void WaitForHostFinaliser(long handlesBefore)
    {
        // The .NET finaliser releases the handles; the host collector then finalises the proxies.
        for (int i = 0; i < 2000; ++i)
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            var s = OskeraApplication.Statistics;
            if (s.HandlesLive == handlesBefore && s.ObjectsPending == 0)
            {
                return;
            }
            Thread.Sleep(5);
        }
        Assert.Fail("the dropped proxies were not finalised");
    }

    [Fact]
    public void DroppedProxiesWaitInTheHospiceUntilItIsEmptied()
    {
        var before = Balance.Now();
        long emptiedBefore = OskeraApplication.Statistics.HospiceEmptied;
        Drop(500);
        WaitForHostFinaliser(before.Handles);

        var held = OskeraApplication.Statistics;
        Assert.Equal(500, held.HospiceHeld);
        Assert.Equal(before.Native + 500, held.NativeObjectsAlive);
        Assert.Equal(500, fixture.Application.EmptyHospice());
        var after = OskeraApplication.Statistics;
        Assert.Equal(before.Native, after.NativeObjectsAlive);
        Assert.Equal(emptiedBefore + 500, after.HospiceEmptied);
    }

    [Fact]
    public void DisposeDestroysAtOnceAndLeavesNothingToFinalise()
    {
        var before = Balance.Now();
        var s0 = OskeraApplication.Statistics;
        for (int i = 0; i < 1000; ++i)
        {
            using var key = new ExportFontKeyProxy("Arial");
        }
        var s1 = OskeraApplication.Statistics;
        Assert.Equal(before.Handles, s1.HandlesLive);
        Assert.Equal(before.Native, s1.NativeObjectsAlive);
        Assert.Equal(s0.ObjectsDisposed + 1000, s1.ObjectsDisposed);
        Assert.Equal(s0.ObjectsFinalized, s1.ObjectsFinalized);
        Assert.Equal(before, Balance.Now());
    }

    [Fact]
    public void AMillionDroppedProxiesBalanceEveryCountInBoundedMemory()
    {
        var before = Balance.Now();
        long workingSet = 0;
        for (int round = 0; round < 10; ++round)
        {
            Drop(100_000);
            OskeraApplication.Settle();
            if (round == 1)
            {
                workingSet = Environment.WorkingSet;
            }
        }
        long grown = Environment.WorkingSet - workingSet;
        Assert.Equal(before, Balance.Now());
        // Eight rounds of 100,000 after the second: memory comes back, round after round.
        Assert.True(grown < 64L << 20, $"the working set grew by {grown >> 20} MiB");
        Assert.Equal(0, OskeraApplication.Statistics.HospiceHeld);
    }
}
