// Times each pair of bench/Pairs.h in one run: Native/<operation> beside Proxy/<operation>,
// and Copy/<operation> for the value's own copy where a pair has one. bench/ratios.py prints
// the ratios.
#include "Pairs.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

template <class Pair, void (*Call)(typename Pair::Fixture&)>
void run(benchmark::State& state) {
    typename Pair::Fixture fixture;
    for (auto _ : state) {
        Call(fixture);
    }
}

template <class Pair>
void registerPair() {
    const std::string name = Pair::name;
    benchmark::RegisterBenchmark(("Native/" + name).c_str(), run<Pair, &Pair::native>);
    benchmark::RegisterBenchmark(("Proxy/" + name).c_str(), run<Pair, &Pair::proxy>);
    if constexpr (bench::HasCopy<Pair>) {
        benchmark::RegisterBenchmark(("Copy/" + name).c_str(), run<Pair, &Pair::copy>);
    }
}

template <class... Pairs>
void registerAll(bench::PairList<Pairs...>) {
    (registerPair<Pairs>(), ...);
}

} // namespace

int main(int argc, char** argv) {
    registerAll(bench::AllPairs{});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
