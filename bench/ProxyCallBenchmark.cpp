// Times each pair of bench/Pairs.h in one run: Native/<operation> beside Proxy/<operation>,
// and Copy/<operation> for the value's own copy where a pair has one; and the two ways key
// proxies end, Dispose/EndKeyProxies beside Finalize/EndKeyProxies. bench/ratios.py prints
// the ratios; Here/EmptyHospice beside Elsewhere/EmptyHospice shows what emptying costs when
// another thread placed the records.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <interfaceapi/db/OskeraApplication.h>

#include "Pairs.h"

namespace {

template <class Pair, void (*Call)(typename Pair::Fixture&)>
void run(benchmark::State& state) {
    if constexpr (bench::Sized<Pair>) {
        const auto size = static_cast<std::int32_t>(state.range(0));
        typename Pair::Fixture fixture(size);
        for (auto _ : state) {
            Call(fixture);
        }
        state.SetItemsProcessed(state.iterations() * size);
    } else {
        typename Pair::Fixture fixture;
        for (auto _ : state) {
            Call(fixture);
        }
    }
}

template <class Pair, void (*Call)(typename Pair::Fixture&)>
void add(const std::string& side) {
    benchmark::internal::Benchmark* benchmark =
        benchmark::RegisterBenchmark((side + "/" + Pair::name).c_str(), run<Pair, Call>);
    if constexpr (bench::Sized<Pair>) {
        for (const std::int32_t size : Pair::sizes) {
            benchmark->Arg(size);
        }
    }
}

template <class Pair>
void registerPair() {
    add<Pair, &Pair::native>("Native");
    add<Pair, &Pair::proxy>("Proxy");
    if constexpr (bench::HasCopy<Pair>) {
        add<Pair, &Pair::copy>("Copy");
    }
}

template <class... Pairs>
void registerAll(bench::PairList<Pairs...>) {
    (registerPair<Pairs>(), ...);
}

using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;

constexpr std::int32_t kEndedKeys = 100'000;

std::vector<ExportFontKeyProxy> makeKeys() {
    std::vector<ExportFontKeyProxy> keys;
    keys.reserve(kEndedKeys);
    const host::String name(u"Arial");
    for (std::int32_t i = 0; i < kEndedKeys; ++i) {
        keys.push_back(host::gcnew<ExportFontKeyProxy>(name));
    }
    return keys;
}

// Ending 100,000 live key proxies: each disposed, its native key destroyed at once.
void Dispose_EndKeyProxies(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ExportFontKeyProxy> keys = makeKeys();
        state.ResumeTiming();
        for (const ExportFontKeyProxy& key : keys) {
            key.Dispose();
        }
        keys.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEndedKeys);
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point& since) {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return elapsed;
}

// The same keys dropped instead: the finaliser thread hands each native key to the
// application's hospice, and emptying the hospice destroys them. The counters split each
// run into its steps (milliseconds): dropping the handles, waiting for the finaliser, and
// emptying the hospice.
void Finalize_EndKeyProxies(benchmark::State& state) {
    OskeraApplication application(kEndedKeys);
    double drop = 0;
    double finalise = 0;
    double empty = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ExportFontKeyProxy> keys = makeKeys();
        host::GC::WaitForPendingFinalizers();
        state.ResumeTiming();
        Clock::time_point step = Clock::now();
        keys.clear();
        drop += millisecondsSince(step);
        host::GC::WaitForPendingFinalizers();
        finalise += millisecondsSince(step);
        application.getDiscardedObjectsHospice().emptyHospice();
        empty += millisecondsSince(step);
    }
    state.SetItemsProcessed(state.iterations() * kEndedKeys);
    state.counters["drop_ms"] = benchmark::Counter(drop, benchmark::Counter::kAvgIterations);
    state.counters["finalise_ms"] =
        benchmark::Counter(finalise, benchmark::Counter::kAvgIterations);
    state.counters["empty_ms"] = benchmark::Counter(empty, benchmark::Counter::kAvgIterations);
}

// Emptying a hospice of 100,000 key records, placed by this thread (Here) or by another one
// (Elsewhere), as the finaliser thread places them: what it costs the emptying thread to
// read records that another core wrote.
template <bool kElsewhere>
void EmptyHospice(benchmark::State& state) {
    OskeraApplication application(kEndedKeys);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ExportFontKeyProxy> keys = makeKeys();
        auto place = [&keys] {
            for (const ExportFontKeyProxy& key : keys) {
                key.get()->ReleaseUnmanagedResources(false); // what finalising does
                host::GC::SuppressFinalize(key);
            }
        };
        if constexpr (kElsewhere) {
            std::thread(place).join();
        } else {
            place();
        }
        keys.clear();
        state.ResumeTiming();
        application.getDiscardedObjectsHospice().emptyHospice();
    }
    state.SetItemsProcessed(state.iterations() * kEndedKeys);
}

} // namespace

int main(int argc, char** argv) {
    registerAll(bench::AllPairs{});
    benchmark::RegisterBenchmark("Dispose/EndKeyProxies", Dispose_EndKeyProxies)->UseRealTime();
    benchmark::RegisterBenchmark("Finalize/EndKeyProxies", Finalize_EndKeyProxies)->UseRealTime();
    benchmark::RegisterBenchmark("Here/EmptyHospice", EmptyHospice<false>)->UseRealTime();
    benchmark::RegisterBenchmark("Elsewhere/EmptyHospice", EmptyHospice<true>)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
