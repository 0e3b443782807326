// How fast the finaliser thread finalises dropped key proxies: each iteration drops a batch
// of live key proxies and waits until the finaliser has handed every native key to the
// application's hospice, which is large enough to hold them all. items_per_second is the
// finaliser's throughput; the droppers run meanwhile, throttled when it falls behind.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <thread>
#include <vector>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;

constexpr std::int32_t kBatch = 256 * 1024;

std::vector<ExportFontKeyProxy> makeKeys(std::size_t count) {
    std::vector<ExportFontKeyProxy> keys;
    keys.reserve(count);
    const host::String name(u"Arial");
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back(host::gcnew<ExportFontKeyProxy>(name));
    }
    return keys;
}

// state.range(0) threads drop kBatch proxies between them.
void Finaliser_DrainDroppedKeyProxies(benchmark::State& state) {
    const auto droppers = static_cast<std::size_t>(state.range(0));
    OskeraApplication application(kBatch);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<ExportFontKeyProxy>> keys;
        for (std::size_t t = 0; t < droppers; ++t) {
            keys.push_back(makeKeys(kBatch / droppers));
        }
        host::GC::WaitForPendingFinalizers();
        state.ResumeTiming();

        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < droppers; ++t) {
            threads.emplace_back([&keys, t] { keys[t].clear(); });
        }
        keys[0].clear();
        for (std::thread& thread : threads) {
            thread.join();
        }
        host::GC::WaitForPendingFinalizers();

        state.PauseTiming();
        if (application.getDiscardedObjectsHospice().emptyHospice() != kBatch) {
            state.SkipWithError("not every native key reached the hospice");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(Finaliser_DrainDroppedKeyProxies)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
