// The package's calls beside the hand-written peer's: each pair in one class, the peer the
// baseline, so BenchmarkDotNet prints the package / peer ratio. Not a test: figures only.
using BenchmarkDotNet.Attributes;
using BenchmarkDotNet.Configs;
using BenchmarkDotNet.Jobs;
using BenchmarkDotNet.Running;
using BenchmarkDotNet.Toolchains.InProcess.Emit;
using Tavenor.Oskera.Proxy.DB;
using Tavenor.Oskera.Proxy.DB.Benchmarks;

var config = DefaultConfig.Instance
    .WithArtifactsPath(Path.Combine(AppContext.BaseDirectory, "BenchmarkDotNet.Artifacts")).AddJob(
    Job.Default.WithToolchain(InProcessEmitToolchain.Instance).WithIterationCount(15).WithWarmupCount(5));
BenchmarkSwitcher.FromTypes([typeof(IntegerGetter), typeof(StringGetter), typeof(GetKeysPerElement)])
    .Run(args, config);

namespace Tavenor.Oskera.Proxy.DB.Benchmarks
{
    // One application for the process: BenchmarkDotNet makes an instance per case.
    internal static class Shared
    {
        internal static readonly OskeraApplication Application = new();
    }

    public class IntegerGetter
    {
        private readonly OskeraApplication _application = Shared.Application;
        private readonly ExportLineweightKeyProxy _proxy = new(7);
        private readonly PeerLineweightKey _peer = PeerLineweightKey.Make(7);

        [Benchmark(Baseline = true)]
        public int Peer() => PeerNative.peer_lineweight_key_get(_peer);

        [Benchmark]
        public int Package() => _proxy.OriginalLineweight;

        [GlobalCleanup]
        public void Cleanup()
        {
            _proxy.Dispose();
            _peer.Dispose();
            GC.KeepAlive(_application);
        }
    }

    public class StringGetter
    {
        private readonly OskeraApplication _application = Shared.Application;
        private readonly ExportFontKeyProxy _proxy = new("Arial Unicode MS");
        private readonly PeerFontKey _peer = NewPeerKey("Arial Unicode MS");

        internal static unsafe PeerFontKey NewPeerKey(string name)
        {
            fixed (char* units = name)
            {
                return PeerFontKey.Adopt(PeerNative.peer_font_key_new(units, name.Length));
            }
        }

        [Benchmark(Baseline = true)]
        public string Peer() => _peer.Name;

        [Benchmark]
        public string? Package() => _proxy.OriginalFontName;

        [GlobalCleanup]
        public void Cleanup()
        {
            _proxy.Dispose();
            _peer.Dispose();
            GC.KeepAlive(_application);
        }
    }

    public class GetKeysPerElement
    {
        private const int Mappings = 10_000;
        private readonly OskeraApplication _application = Shared.Application;
        private readonly ExportFontTableProxy _proxy = new();
        private readonly PeerFontTable _peer = PeerFontTable.Make();

        public unsafe GetKeysPerElement()
        {
            for (int i = 0; i < Mappings; ++i)
            {
                string name = $"Font {i:D5}";
                using var key = new ExportFontKeyProxy(name);
                using var info = new ExportFontInfoProxy(name);
                _proxy.Add(key, info);
                fixed (char* units = name)
                {
                    nint k = PeerNative.peer_font_key_new(units, name.Length);
                    nint v = PeerNative.peer_font_info_new(units, name.Length);
                    PeerNative.peer_font_table_add(_peer, k, v);
                    PeerNative.peer_font_key_free(k);
                    PeerNative.peer_font_info_free(v);
                }
            }
        }

        [Benchmark(Baseline = true, OperationsPerInvoke = Mappings)]
        public int Peer()
        {
            var keys = _peer.GetKeys();
            foreach (var key in keys)
            {
                key.Dispose();
            }
            return keys.Count;
        }

        [Benchmark(OperationsPerInvoke = Mappings)]
        public int Package()
        {
            var keys = _proxy.GetKeys();
            foreach (var key in keys)
            {
                key.Dispose();
            }
            return keys.Count;
        }

        [GlobalCleanup]
        public void Cleanup()
        {
            _proxy.Dispose();
            _peer.Dispose();
            GC.KeepAlive(_application);
        }
    }
}
