// How fast the finaliser thread finalises dropped key proxies: each iteration drops a batch
// of live key proxies and waits until the finaliser has handed every native key to the
// application's hospice, which is large enough to hold them all. items_per_second is the
// finaliser's throughput; the droppers run meanwhile, throttled when it falls behind.
//
// And how many key proxies end per second when threads make and drop them continuously while
// another thread empties the hospice, beside one thread making and disposing them
// (Throughput_DisposeKeyProxies): per_producer is each producing thread's rate, emptied the
// emptying thread's. Throughput_NativeKeysEndedElsewhere is the heap's part of it with no
// proxy at all: native keys made on one thread and ended on another.
//
// And how the work scales with threads (Scaling_*/N: N threads, each making its own objects;
// items_per_second is the total; bench/scaling.py prints each row as ratios to one thread).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/DiscardedObjectsHospice.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/interface/Interface.h>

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

constexpr std::int32_t kRound = 64 * 1024;

void Throughput_DisposeKeyProxies(benchmark::State& state) {
    const host::String name(u"Arial");
    for (auto _ : state) {
        for (std::int32_t i = 0; i < kRound; ++i) {
            host::gcnew<ExportFontKeyProxy>(name).Dispose();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRound);
}
BENCHMARK(Throughput_DisposeKeyProxies)->UseRealTime()->Unit(benchmark::kMillisecond);

// state.range(0) threads each make and drop kRound key proxies; one more thread empties the
// hospice over and over until the finaliser has finalised them all.
void Throughput_DropKeyProxies(benchmark::State& state) {
    const auto producers = static_cast<std::size_t>(state.range(0));
    OskeraApplication application(1 << 20);
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    const host::String name(u"Arial");
    std::int64_t emptied = 0;
    for (auto _ : state) {
        std::atomic<bool> produced{false};
        std::thread emptier([&] {
            while (!produced.load(std::memory_order_acquire)) {
                emptied += hospice.emptyHospice();
                std::this_thread::yield();
            }
        });
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < producers; ++t) {
            threads.emplace_back([&name] {
                for (std::int32_t i = 0; i < kRound; ++i) {
                    benchmark::DoNotOptimize(host::gcnew<ExportFontKeyProxy>(name));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        host::GC::WaitForPendingFinalizers();
        produced.store(true, std::memory_order_release);
        emptier.join();
        emptied += hospice.emptyHospice();
    }
    const auto ended = static_cast<double>(state.iterations() * kRound);
    state.SetItemsProcessed(state.iterations() * kRound * state.range(0));
    state.counters["per_producer"] = benchmark::Counter(ended, benchmark::Counter::kIsRate);
    state.counters["emptied"] =
        benchmark::Counter(static_cast<double>(emptied), benchmark::Counter::kIsRate);
}
BENCHMARK(Throughput_DropKeyProxies)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One thread makes native font keys from a host string, as a key proxy makes its own, and
// hands them over 256 at a time to a thread that ends them, as the application's thread ends
// them when it empties the hospice. No proxy, no collector: what is left is the heap's work
// for memory that one thread allocates and another frees.
void Throughput_NativeKeysEndedElsewhere(benchmark::State& state) {
    constexpr std::size_t kHandOver = 256;
    const host::String name(u"Arial");
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable handed;
        std::vector<std::vector<ExportFontKey*>> waiting;
        bool made = false;
        std::thread ender([&] {
            std::vector<std::vector<ExportFontKey*>> taken;
            for (;;) {
                {
                    std::unique_lock lock(mutex);
                    handed.wait(lock, [&] { return !waiting.empty() || made; });
                    if (waiting.empty()) {
                        return;
                    }
                    taken.swap(waiting);
                }
                for (const std::vector<ExportFontKey*>& keys : taken) {
                    for (ExportFontKey* key : keys) {
                        delete key;
                    }
                }
                taken.clear();
            }
        });
        std::vector<ExportFontKey*> keys;
        keys.reserve(kHandOver);
        for (std::int32_t i = 0; i < kRound; ++i) {
            keys.push_back(new ExportFontKey(AString(name)));
            if (keys.size() == kHandOver || i + 1 == kRound) {
                {
                    const std::lock_guard lock(mutex);
                    waiting.push_back(std::move(keys));
                    made = i + 1 == kRound;
                }
                handed.notify_one();
                keys = {};
                keys.reserve(kHandOver);
            }
        }
        ender.join();
    }
    state.SetItemsProcessed(state.iterations() * kRound);
}
BENCHMARK(Throughput_NativeKeysEndedElsewhere)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Scaling with threads ------------------------------------------------------------------

// Runs `work` on state.range(0) threads at once, each doing kRound items, and counts the total.
template <class Work>
void onThreads(benchmark::State& state, const Work& work) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void scalingItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kRound * state.range(0));
}

// The native twin: a native font key made from a host string, as a key proxy makes its own,
// and deleted.
void Scaling_NativeNewDelete(benchmark::State& state) {
    const host::String name(u"Arial");
    for (auto _ : state) {
        onThreads(state, [&name] {
            for (std::int32_t i = 0; i < kRound; ++i) {
                ExportFontKey* key = new ExportFontKey(AString(name));
                benchmark::DoNotOptimize(key);
                delete key;
            }
        });
    }
    scalingItems(state);
}

// A key proxy made and disposed: the native key destroyed at once on the thread.
void Scaling_MakeDispose(benchmark::State& state) {
    const host::String name(u"Arial");
    for (auto _ : state) {
        onThreads(state, [&name] {
            for (std::int32_t i = 0; i < kRound; ++i) {
                host::gcnew<ExportFontKeyProxy>(name).Dispose();
            }
        });
    }
    scalingItems(state);
}

// A key proxy made and dropped: the finaliser ends it, handing the native key to the
// application's hospice (large enough for a round). Timed until every proxy dropped has been
// finalised; the hospice is emptied outside the timing.
void Scaling_MakeDrop(benchmark::State& state) {
    OskeraApplication application(1 << 20);
    DiscardedObjectsHospice& hospice = application.getDiscardedObjectsHospice();
    const host::String name(u"Arial");
    for (auto _ : state) {
        onThreads(state, [&name] {
            for (std::int32_t i = 0; i < kRound; ++i) {
                benchmark::DoNotOptimize(host::gcnew<ExportFontKeyProxy>(name));
            }
        });
        host::GC::WaitForPendingFinalizers();
        state.PauseTiming();
        if (hospice.emptyHospice() != kRound * state.range(0)) {
            state.SkipWithError("not every native key reached the hospice");
        }
        state.ResumeTiming();
    }
    scalingItems(state);
}

BENCHMARK(Scaling_NativeNewDelete)->RangeMultiplier(2)->Range(1, 8)->UseRealTime();
BENCHMARK(Scaling_MakeDispose)->RangeMultiplier(2)->Range(1, 8)->UseRealTime();
BENCHMARK(Scaling_MakeDrop)->RangeMultiplier(2)->Range(1, 8)->UseRealTime();

// A key proxy made, called once and disposed, each thread with its own: no other thread ever
// touches them, so no disposal needs to see another thread's pins (no fence).
void Scaling_MakeCallDispose(benchmark::State& state) {
    const host::String name(u"Arial");
    for (auto _ : state) {
        onThreads(state, [&name] {
            for (std::int32_t i = 0; i < kRound; ++i) {
                const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(name);
                benchmark::DoNotOptimize(key.OriginalFontName());
                key.Dispose();
            }
        });
    }
    scalingItems(state);
}

// Shared proxies: the benchmark's thread makes kRound key proxies per worker (not timed), and
// each worker calls and disposes its share while the others do theirs. Every proxy is another
// thread's, so its disposal is retired for a pass that fences once for many.
void Scaling_SharedProxies(benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<ExportFontKeyProxy>> shares;
        for (std::size_t t = 0; t < threads; ++t) {
            shares.push_back(makeKeys(kRound));
        }
        state.ResumeTiming();
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t) {
            workers.emplace_back([share = &shares[t]] {
                for (const ExportFontKeyProxy& key : *share) {
                    benchmark::DoNotOptimize(key.OriginalFontName());
                    key.Dispose();
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        state.PauseTiming();
        shares.clear();
        state.ResumeTiming();
    }
    scalingItems(state);
}

BENCHMARK(Scaling_MakeCallDispose)->RangeMultiplier(2)->Range(1, 8)->UseRealTime();
BENCHMARK(Scaling_SharedProxies)->RangeMultiplier(2)->Range(1, 8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
