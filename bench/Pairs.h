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
//   sizes, optional           the table sizes a pair is measured at; its Fixture is then made
//                             from the size and its reports are named <name>/<size>
//   nativeCopy(Fixture&), optional
//                             the copy that the native twin itself makes and the proxy's copy
//                             replaces (a setter's by-value parameter): only the difference
//                             of the two counts as the proxy's copy
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/interface/Interface.h>

#include "API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"

namespace bench {

using namespace Tavenor::Oskera::Proxy::DB;

template <class Pair>
concept HasCopy = requires(typename Pair::Fixture& fixture) {
    Pair::copy(fixture);
};
template <class Pair>
concept Sized = requires {
    Pair::sizes;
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
        AString value = f.native.getOriginalFontName();
        benchmark::DoNotOptimize(value);
    }
    static void proxy(Fixture& f) {
        host::String value = f.proxy.OriginalFontName();
        benchmark::DoNotOptimize(value);
    }
    static void copy(Fixture& f) {
        host::String value = APIAStringProxyTypeConverter::NativeToManaged(f.nativeName);
        benchmark::DoNotOptimize(value);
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
        AString value;
        APIAStringProxyTypeConverter::ManagedToNative(f.hostName, value, nullptr);
        benchmark::DoNotOptimize(value);
    }
    static void nativeCopy(Fixture& f) {
        AString value(f.nativeName);
        benchmark::DoNotOptimize(value);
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

// A key proxy made and ended, by Dispose (the "native" side, the baseline) or by dropping it:
// the collector's finaliser thread finalises it into the application's hospice, and the
// hospice is emptied every kBatch drops, as an application empties it from time to time.
// Under callgrind every thread's instructions count, so the finaliser's and the emptier's
// work is in the proxy side's figure.
struct EndByFinalisation {
    static constexpr const char* name = "EndByFinalisation";
    static constexpr std::int32_t kBatch = 4096;
    struct Fixture {
        OskeraApplication application{kBatch};
        host::String hostName{u"Arial"};
        std::int32_t dropped = 0;
        ~Fixture() { empty(); }
        void empty() {
            host::GC::WaitForPendingFinalizers();
            application.getDiscardedObjectsHospice().emptyHospice();
            dropped = 0;
        }
    };
    static void native(Fixture& f) { host::gcnew<ExportFontKeyProxy>(f.hostName).Dispose(); }
    static void proxy(Fixture& f) {
        benchmark::DoNotOptimize(host::gcnew<ExportFontKeyProxy>(f.hostName));
        if (++f.dropped == kBatch) {
            f.empty();
        }
    }
};

// The heap's share of EndByFinalisation, without any proxy: native font keys made from a
// host string as a key proxy makes its own, ended one at a time (the "native" side) or held
// and ended EndByFinalisation::kBatch at a time, as emptying the hospice ends them (the
// "proxy" side). The difference is what the heap charges for ending many native objects
// together: the per-thread cache takes a few of them and the rest go to its bins, from which
// the next allocations come back more slowly. No target: it explains EndByFinalisation's.
struct EndNativeKeysTogether {
    static constexpr const char* name = "EndNativeKeysTogether";
    struct Fixture {
        host::String hostName{u"Arial"};
        std::vector<ExportFontKey*> held;
        Fixture() {
            held.reserve(EndByFinalisation::kBatch);
            // The heap takes its multi-threaded paths once a second thread has existed, as
            // it does beside the finaliser thread.
            std::thread([] {}).join();
        }
        Fixture(const Fixture&) = delete;
        Fixture& operator=(const Fixture&) = delete;
        ~Fixture() { end(); }
        void end() {
            for (ExportFontKey* key : held) {
                delete key;
            }
            held.clear();
        }
    };
    static void native(Fixture& f) {
        auto* key = new ExportFontKey(AString(f.hostName));
        benchmark::DoNotOptimize(key);
        delete key;
    }
    static void proxy(Fixture& f) {
        f.held.push_back(new ExportFontKey(AString(f.hostName)));
        if (f.held.size() == static_cast<std::size_t>(EndByFinalisation::kBatch)) {
            f.end();
        }
    }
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

// A font table with `size` mappings, natively and through its proxy: keys "Font0", "Font1",
// ... each mapped to "Mapped<n>".
struct FontTables {
    explicit FontTables(std::int32_t size) {
        for (std::int32_t i = 0; i < size; ++i) {
            const std::u16string number = digits(i);
            const AString key(u"Font" + number);
            const AString info(u"Mapped" + number);
            native.add(ExportFontKey(key), ExportFontInfo(info));
            // Disposed at once: left to the finaliser thread, they would be finalised while
            // the measurement runs.
            const auto keyProxy = host::gcnew<ExportFontKeyProxy>(host::String(key.view()));
            const auto infoProxy = host::gcnew<ExportFontInfoProxy>(host::String(info.view()));
            proxy.Add(keyProxy, infoProxy);
            keyProxy.Dispose();
            infoProxy.Dispose();
        }
    }
    FontTables(const FontTables&) = delete;
    FontTables& operator=(const FontTables&) = delete;
    ~FontTables() { proxy.Dispose(); }

    static std::u16string digits(std::int32_t n) {
        std::u16string text;
        do {
            text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
            n /= 10;
        } while (n != 0);
        return text;
    }

    ExportFontTable native;
    ExportFontTableProxy proxy = host::gcnew<ExportFontTableProxy>();
};

// A lookup that creates nothing: ContainsKey on a table of 1,000 mappings.
struct ContainsKey {
    static constexpr const char* name = "ContainsKey";
    struct Fixture {
        FontTables tables{1000};
        ExportFontKey nativeKey{AString(u"Font500")};
        ExportFontKeyProxy proxyKey = host::gcnew<ExportFontKeyProxy>(host::String(u"Font500"));
        ~Fixture() { proxyKey.Dispose(); }
    };
    static void native(Fixture& f) {
        benchmark::DoNotOptimize(f.tables.native.containsKey(f.nativeKey));
    }
    static void proxy(Fixture& f) {
        benchmark::DoNotOptimize(f.tables.proxy.ContainsKey(f.proxyKey));
    }
};

// Listing the keys. The proxy's list holds one new proxy per key, each over its own copy, all
// live at once: the array's copies are made, the array is destroyed, then each proxy is
// disposed (ending its copy) before the list goes. The native twin does the same native work
// with the same lifetimes: it takes the array, copies each element once more into a new vector
// of owners, ends the array, then ends the copies in order and the vector.
struct GetKeys {
    static constexpr const char* name = "GetKeys";
    static constexpr std::array<std::int32_t, 4> sizes{100, 10'000, 100'000, 1'000'000};
    struct Fixture {
        explicit Fixture(std::int32_t size)
            : tables(size) {}
        FontTables tables;
    };
    static void native(Fixture& f) {
        // A new vector each time, as each listing makes a new list.
        std::vector<Owner<ExportFontKey>> copies;
        {
            const Arr<ExportFontKey> keys(f.tables.native.getKeys());
            copies.reserve(static_cast<std::size_t>(keys.count()));
            for (std::int32_t i = 0; i < keys.count(); ++i) {
                copies.emplace_back(keys[i].copy());
            }
        }
        for (Owner<ExportFontKey>& copy : copies) {
            benchmark::DoNotOptimize(copy.get());
            copy = Owner<ExportFontKey>();
        }
    }
    static void proxy(Fixture& f) {
        // Walked through the list's own class, so that the walk pays no interface dispatch.
        const auto keys = f.tables.proxy.GetKeys().as<host::List<ExportFontKeyProxy>>();
        const std::int32_t count = keys.Count();
        for (std::int32_t i = 0; i < count; ++i) {
            keys[i].Dispose();
        }
        // Ended here, as the native twin ends its array, not on the finaliser thread.
        host::GC::SuppressFinalize(keys);
    }
};

// The same listing beside a native twin that ends each copy before it makes the next: the
// heap then serves every copy from the block the previous one left, which no list of live
// copies can do. docs/performance.md shows the difference.
struct GetKeysEndingEachCopy {
    static constexpr const char* name = "GetKeysEndingEachCopy";
    static constexpr std::array<std::int32_t, 4> sizes = GetKeys::sizes;
    using Fixture = GetKeys::Fixture;
    static void native(Fixture& f) {
        const Arr<ExportFontKey> keys(f.tables.native.getKeys());
        for (std::int32_t i = 0; i < keys.count(); ++i) {
            Owner<ExportFontKey> copy = keys[i].copy();
            benchmark::DoNotOptimize(copy.get());
        }
    }
    static void proxy(Fixture& f) { GetKeys::proxy(f); }
};

// The same listing beside the plain native call: the array of copies that getKeys returns,
// made and ended, with no copy of each element beyond it.
struct GetKeysArrayOnly {
    static constexpr const char* name = "GetKeysArrayOnly";
    static constexpr std::array<std::int32_t, 4> sizes = GetKeys::sizes;
    using Fixture = GetKeys::Fixture;
    static void native(Fixture& f) {
        const Arr<ExportFontKey> keys(f.tables.native.getKeys());
        benchmark::DoNotOptimize(keys.count());
    }
    static void proxy(Fixture& f) { GetKeys::proxy(f); }
};

template <class... Pairs>
struct PairList {};

using AllPairs = PairList<GetInteger, SetInteger, GetString, SetString, CreateAndRelease, Copy,
                          EndByFinalisation, EndNativeKeysTogether, ContainsKey, GetKeys,
                          GetKeysEndingEachCopy, GetKeysArrayOnly>;

} // namespace bench
