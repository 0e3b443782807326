// Each proxy operation beside the native call it wraps; bench/ratios.py prints the ratios.
// Names pair up as Native/<operation> and Proxy/<operation>.
#include <interfaceapi/InterfaceAPI.h>
#include <interface/Interface.h>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;

void Native_GetString(benchmark::State& state) {
    const ExportFontKey key(AString(u"Arial"));
    for (auto _ : state) {
        AString name = key.getOriginalFontName();
        benchmark::DoNotOptimize(name);
    }
}
void Proxy_GetString(benchmark::State& state) {
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    for (auto _ : state) {
        host::String name = key.OriginalFontName();
        benchmark::DoNotOptimize(name);
    }
}

void Native_SetString(benchmark::State& state) {
    ExportFontKey key;
    const AString name(u"Times New Roman");
    for (auto _ : state) {
        key.setOriginalFontName(name);
        benchmark::ClobberMemory();
    }
}
void Proxy_SetString(benchmark::State& state) {
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>();
    const host::String name(u"Times New Roman");
    for (auto _ : state) {
        key.OriginalFontName(name);
        benchmark::ClobberMemory();
    }
}

void Native_GetInteger(benchmark::State& state) {
    const ExportLineweightKey key(std::int32_t{7});
    for (auto _ : state) {
        benchmark::DoNotOptimize(key.getOriginalLineweight());
    }
}
void Proxy_GetInteger(benchmark::State& state) {
    const ExportLineweightKeyProxy key = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{7});
    for (auto _ : state) {
        benchmark::DoNotOptimize(key.OriginalLineweight());
    }
}

void Native_CreateAndDestroy(benchmark::State& state) {
    const AString name(u"Arial");
    for (auto _ : state) {
        delete new ExportFontKey(name);
    }
}
void Proxy_CreateAndDispose(benchmark::State& state) {
    const host::String name(u"Arial");
    for (auto _ : state) {
        host::gcnew<ExportFontKeyProxy>(name).Dispose();
    }
}

void Native_Copy(benchmark::State& state) {
    const ExportFontKey key(AString(u"Arial"));
    for (auto _ : state) {
        delete new ExportFontKey(key);
    }
}
void Proxy_Copy(benchmark::State& state) {
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    for (auto _ : state) {
        host::gcnew<ExportFontKeyProxy>(key).Dispose();
    }
}

} // namespace

BENCHMARK(Native_GetString)->Name("Native/GetString");
BENCHMARK(Proxy_GetString)->Name("Proxy/GetString");
BENCHMARK(Native_SetString)->Name("Native/SetString");
BENCHMARK(Proxy_SetString)->Name("Proxy/SetString");
BENCHMARK(Native_GetInteger)->Name("Native/GetInteger");
BENCHMARK(Proxy_GetInteger)->Name("Proxy/GetInteger");
BENCHMARK(Native_CreateAndDestroy)->Name("Native/CreateAndRelease");
BENCHMARK(Proxy_CreateAndDispose)->Name("Proxy/CreateAndRelease");
BENCHMARK(Native_Copy)->Name("Native/Copy");
BENCHMARK(Proxy_Copy)->Name("Proxy/Copy");

BENCHMARK_MAIN();
