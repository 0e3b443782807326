// Proxies across threads: shared and disposed under Parallel.For, Dispose from another thread
// during a long call, and the finaliser thread running while eight mutator threads call.
namespace Tavenor.Oskera.Proxy.DB.Tests;

[Collection("Runtime")]
public sealed class ThreadTests
{
    [Fact]
    public void ParallelCallersShareATableAndDisposeTheirOwnProxies()
    {
        var before = Balance.Now();
        using (var table = new ExportFontTableProxy())
        {
            for (int i = 0; i < 64; ++i)
            {
                using var k = new ExportFontKeyProxy($"Font {i}");
                using var v = new ExportFontInfoProxy($"Info {i}");
                table.Add(k, v);
            }
            var shared = new ExportFontKeyProxy("Font 7");
            Parallel.For(0, 20_000, i =>
            {
                Assert.True(table.ContainsKey(shared));
                using var key = new ExportFontKeyProxy($"Font {i % 64}");
                using var info = table[key];
                Assert.Equal($"Info {i % 64}", info.DestinationFontName);
            });
            shared.Dispose();
        }
        Assert.Equal(before, Balance.Now());
    }

    [Fact]
    public async Task DisposeFromAnotherThreadDuringACallLetsTheCallFinish()
    {
        var before = Balance.Now();
        for (int round = 0; round < 20; ++round)
        {
            var table = new ExportFontTableProxy();
            for (int i = 0; i < 20_000; ++i)
            {
                using var k = new ExportFontKeyProxy($"Font {i}");
                using var v = new ExportFontInfoProxy("x");
                table.Add(k, v);
            }
            using var started = new ManualResetEventSlim();
            var listing = Task.Run(() =>
            {
                started.Set();
                try
                {
                    var keys = table.GetKeys();
                    foreach (var k in keys)
                    {
                        k.Dispose();
                    }
                    return keys.Count;
                }
                catch (ObjectDisposedException)
                {
                    return -1; // disposed before the call began
                }
            });
            started.Wait();
            table.Dispose();
            int count = await listing;
            Assert.True(count is 20_000 or -1, $"the listing returned {count} keys");
        }
        Assert.Equal(before, Balance.Now());
    }

    [Fact]
    public async Task FinaliserRunsWhileEightMutatorThreadsCall()
    {
        var before = Balance.Now();
        using var stop = new CancellationTokenSource();
        var collector = Task.Run(() =>
        {
            while (!stop.IsCancellationRequested)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        });
        var mutators = Enumerable.Range(0, 8).Select(t => Task.Factory.StartNew(() =>
        {
            using var table = new ExportLayerTableProxy();
            for (int i = 0; i < 5_000; ++i)
            {
                // Dropped, not disposed: the finaliser thread releases them meanwhile.
                var key = new ExportLayerKeyProxy($"Category {i % 50}", "", SpecialTypeProxy.Default);
                var info = new ExportLayerInfoProxy { LayerName = $"L{t}" };
                info.AddLayerModifier(new LayerModifierProxy(ModifierTypeProxy.Level, "-"));
                table.Add(key, info);
                Assert.True(table.ContainsKey(key));
            }
            Assert.Equal(50, table.Count);
        }, TaskCreationOptions.LongRunning)).ToArray();
        await Task.WhenAll(mutators);
        await stop.CancelAsync();
        await collector;
        Assert.Equal(before, Balance.Now());
    }
}
