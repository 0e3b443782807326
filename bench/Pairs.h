// The measured pairs: each proxy operation beside the native call it wraps, shared by the
// timing benchmark and the instruction probe so that both measure the very same code.
//
// A pair is a struct with
//   name                      the operation's name in every report
//   Fixture                   what one run needs, made once before the calls and ended after
//   native(Fixture&)          one call of the native operation
//   proxy(Fixture&)           one call of the proxy operation
//   copy(Fixture&), optional  the copy of the value that the proxy makes on top of the native
//                             call (a string's conversion); the envelope is what remains
//                             of the proxy's cost beyond the native call and this copy
//   nativeCopy(Fixture&), optional
//                             the copy that the native twin itself makes and the proxy's copy
//                             replaces (a setter's by-value parameter): only the difference
//                             of the two counts as the proxy's copy
#pragma once

#include <APIAStringProxyTypeConverter.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <interface/Interface.h>
#include <interfaceapi/InterfaceAPI.h>

namespace bench {

using namespace Tavenor::Oskera::Proxy::DB;

template <class Pair>
concept HasCopy = requires(typename Pair::Fixture& fixture) {
    Pair::copy(fixture);
};
template <class Pair>
concept HasNativeCopy = requires(typename Pair::Fixture& fixture) {
    Pair::nativeCopy(fixture);
};

// An integer property get: the envelope around a call that does almost nothing.
struct GetInteger {
    static constexpr const char* name = "GetInteger";
    struct Fixture {
        ExportLineweightKey native{std::int32_t{7}};
        ExportLineweightKeyProxy proxy = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{7});
        ~Fixture() { proxy.Dispose(); }
    };
    static void native(Fixture& f) { benchmark::DoNotOptimize(f.native.getOriginalLineweight()); }
    static void proxy(Fixture& f) { benchmark::DoNotOptimize(f.proxy.OriginalLineweight()); }
};

// An integer property set: the envelope with one parameter record.
struct SetInteger {
    static constexpr const char* name = "SetInteger";
    struct Fixture {
        ExportLineweightKey native;
        ExportLineweightKeyProxy proxy = host::gcnew<ExportLineweightKeyProxy>();
        std::int32_t value = 9;
        ~Fixture() { proxy.Dispose(); }
    };
    static void native(Fixture& f) {
        benchmark::DoNotOptimize(f.value);
        f.native.setOriginalLineweight(f.value);
    }
    static void proxy(Fixture& f) {
        benchmark::DoNotOptimize(f.value);
        f.proxy.OriginalLineweight(f.value);
    }
};

// A string property get: the native string returned by value, then a new host string.
struct GetString {
    static constexpr const char* name = "GetString";
    struct Fixture {
        ExportFontKey native{AString(u"Times New Roman")};
        ExportFontKeyProxy proxy =
            host::gcnew<ExportFontKeyProxy>(host::String(u"Times New Roman"));
        AString nativeName{u"Times New Roman"};
        ~Fixture() { proxy.Dispose(); }
    };
    static void native(Fixture& f) {
        AString name = f.native.getOriginalFontName();
        benchmark::DoNotOptimize(name);
    }
    static void proxy(Fixture& f) {
        host::String name = f.proxy.OriginalFontName();
        benchmark::DoNotOptimize(name);
    }
    static void copy(Fixture& f) {
        host::String name = APIAStringProxyTypeConverter::NativeToManaged(f.nativeName);
        benchmark::DoNotOptimize(name);
    }
};

// A string property set: the host string converted to a native one, then the native setter,
// which takes its string by value: the native twin copies its string into that parameter, the
// proxy hands over the converted one.
struct SetString {
    static constexpr const char* name = "SetString";
    struct Fixture {
        ExportFontKey native;
        ExportFontKeyProxy proxy = host::gcnew<ExportFontKeyProxy>();
        AString nativeName{u"Times New Roman"};
        host::String hostName{u"Times New Roman"};
        ~Fixture() { proxy.Dispose(); }
    };
    static void native(Fixture& f) {
        f.native.setOriginalFontName(f.nativeName);
        benchmark::ClobberMemory();
    }
    static void proxy(Fixture& f) {
        f.proxy.OriginalFontName(f.hostName);
        benchmark::ClobberMemory();
    }
    static void copy(Fixture& f) {
        AString name;
        APIAStringProxyTypeConverter::ManagedToNative(f.hostName, name, nullptr);
        benchmark::DoNotOptimize(name);
    }
    static void nativeCopy(Fixture& f) {
        AString name(f.nativeName);
        benchmark::DoNotOptimize(name);
    }
};

// A key made and ended at once: the native object beside the proxy that owns it.
struct CreateAndRelease {
    static constexpr const char* name = "CreateAndRelease";
    struct Fixture {
        AString nativeName{u"Arial"};
        host::String hostName{u"Arial"};
    };
    static void native(Fixture& f) {
        auto* key = new ExportFontKey(f.nativeName);
        benchmark::DoNotOptimize(key);
        delete key;
    }
    static void proxy(Fixture& f) { host::gcnew<ExportFontKeyProxy>(f.hostName).Dispose(); }
};

// The copying constructor: a new native copy, owned by a new proxy.
struct Copy {
    static constexpr const char* name = "Copy";
    struct Fixture {
        ExportFontKey native{AString(u"Arial")};
        ExportFontKeyProxy proxy = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
        ~Fixture() { proxy.Dispose(); }
    };
    static void native(Fixture& f) {
        auto* key = new ExportFontKey(f.native);
        benchmark::DoNotOptimize(key);
        delete key;
    }
    static void proxy(Fixture& f) { host::gcnew<ExportFontKeyProxy>(f.proxy).Dispose(); }
};

template <class... Pairs>
struct PairList {};

using AllPairs = PairList<GetInteger, SetInteger, GetString, SetString, CreateAndRelease, Copy>;

} // namespace bench
