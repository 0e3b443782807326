// libFuzzer target: reads a sequence of caller operations over the proxies of every family
// and checks each result and each error against a plain model; after each input every
// native object must have been destroyed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "InfoLists.h"
#include "Outcome.h"
#include "TableFamilies.h"
#include "TablePool.h"
#include "ValueClasses.h"
#include "ValuePool.h"

namespace fuzz {
namespace {

// The application lives as long as the process: finalised proxies hand it their objects.
OskeraApplication& application() {
    static OskeraApplication* const instance = new OskeraApplication(1 << 16);
    return *instance;
}

// One family's pools: its keys, its infos, the elements of its infos' lists (if they have
// any) and its tables.
template <class Traits>
struct FamilyModel {
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;

    ValuePool<Key> keys{valueClass<Key>()};
    ValuePool<Info> infos{valueClass<Info>()};
    TablePool<TableFamily<Traits>> tables{keys, infos};

    static constexpr std::size_t kParts = 3;

    void step(std::size_t part, FuzzInput& input) {
        switch (part) {
        case 0:
            keys.step(input);
            break;
        case 1:
            infos.step(input);
            break;
        default:
            tables.step(input);
            break;
        }
    }
    void releaseTables(bool disposeEven) { tables.release(disposeEven); }
    void releaseValues(bool disposeEven) {
        keys.release(disposeEven);
        infos.release(disposeEven);
    }
};

// A family whose infos hold lists: also the pool of their elements and the lists' model.
template <class Traits>
requires(kSize<decltype(families::Class<typename Traits::Info>::kLists)> >
         0) struct FamilyModel<Traits> {
    using Key = typename Traits::Key;
    using Info = typename Traits::Info;
    using Element = typename InfoLists<Info>::Element;

    ValuePool<Element> elements{valueClass<Element>()};
    ValuePool<Key> keys{valueClass<Key>()};
    ValuePool<Info> infos{valueClass<Info>()};
    InfoLists<Info> lists{infos, elements};
    TablePool<TableFamily<Traits>> tables{keys, infos};

    static constexpr std::size_t kParts = 5;

    void step(std::size_t part, FuzzInput& input) {
        switch (part) {
        case 0:
            elements.step(input);
            break;
        case 1:
            keys.step(input);
            break;
        case 2:
            infos.step(input);
            break;
        case 3:
            lists.step(input);
            break;
        default:
            tables.step(input);
            break;
        }
    }
    void releaseTables(bool disposeEven) { tables.release(disposeEven); }
    void releaseValues(bool disposeEven) {
        elements.release(disposeEven);
        keys.release(disposeEven);
        infos.release(disposeEven);
    }
};

// Every family of the family table, and the collector and the hospice.
template <class... Traits>
struct Models {
    std::tuple<FamilyModel<Traits>...> m_families;

    static constexpr std::size_t kParts = (FamilyModel<Traits>::kParts + ...);

    void step(FuzzInput& input) {
        std::size_t part = input.below(kParts + 2);
        if (part == kParts) {
            host::GC::WaitForPendingFinalizers();
            return;
        }
        if (part > kParts) {
            application().getDiscardedObjectsHospice().emptyHospice();
            return;
        }
        std::apply(
            [&](auto&... family) {
                static_cast<void>(((part < family.kParts ? (family.step(part, input), true)
                                                         : (part -= family.kParts, false)) ||
                                   ...));
            },
            m_families);
    }

    // The tables first, then what they held.
    void release(bool disposeEven) {
        std::apply([&](auto&... family) { (family.releaseTables(disposeEven), ...); }, m_families);
        std::apply([&](auto&... family) { (family.releaseValues(disposeEven), ...); }, m_families);
    }
};

using World = families::AllFamilies<Models>;

void expectNothingLeft() {
    for (int round = 0; round < 2; ++round) {
        host::GC::WaitForPendingFinalizers();
        application().getDiscardedObjectsHospice().emptyHospice();
    }
    for (int i = 0; i < interface_diagnostics::kNativeClassCount; ++i) {
        const auto nativeClass = static_cast<interface_diagnostics::NativeClass>(i);
        if (const std::int64_t live = interface_diagnostics::liveInstances(nativeClass);
            live != 0) {
            disagree(std::string(interface_diagnostics::nativeClassName(nativeClass)) + ": " +
                     std::to_string(live) + " alive after the input");
        }
    }
}

} // namespace
} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::application();
    fuzz::FuzzInput input(data, size);
    {
        fuzz::World world;
        while (!input.done()) {
            world.step(input);
        }
        world.release(size % 2 == 0);
    }
    fuzz::expectNothingLeft();
    return 0;
}
