// The two modifier lists of a layer info, through the proxies: what goes in is copied, what
// comes out is a private copy, refused lists leave the info as it was, and the lists are
// independent.
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/interface/testing/FaultInjection.h>
#include <interfaceapi/utility/Allocators.h>

#include "LayerFixture.h"

namespace layer_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using Modifiers = host::IList<LayerModifierProxy>;

// One of the info's two lists, reached through its own members.
struct ListCase {
    const char* name;
    const char16_t* argument; // the Set operation's list argument
    void (ExportLayerInfoProxy::*add)(const LayerModifierProxy&) const;
    void (ExportLayerInfoProxy::*remove)(const LayerModifierProxy&) const;
    void (ExportLayerInfoProxy::*clear)() const;
    Modifiers (ExportLayerInfoProxy::*get)() const;
    void (ExportLayerInfoProxy::*set)(const Modifiers&) const;
    Modifiers (ExportLayerInfoProxy::*getOther)() const;
};

void PrintTo(const ListCase& list, std::ostream* out) {
    *out << list.name << " list";
}

constexpr ListCase kLayerList = {
    "layer",
    u"layermodifiers",
    &ExportLayerInfoProxy::AddLayerModifier,
    &ExportLayerInfoProxy::RemoveLayerModifier,
    &ExportLayerInfoProxy::ClearLayerModifiers,
    &ExportLayerInfoProxy::GetLayerModifiers,
    &ExportLayerInfoProxy::SetLayerModifiers,
    &ExportLayerInfoProxy::GetCutLayerModifiers,
};
constexpr ListCase kCutList = {
    "cut-layer",
    u"cutLayermodifiers",
    &ExportLayerInfoProxy::AddCutLayerModifier,
    &ExportLayerInfoProxy::RemoveCutLayerModifier,
    &ExportLayerInfoProxy::ClearCutLayerModifiers,
    &ExportLayerInfoProxy::GetCutLayerModifiers,
    &ExportLayerInfoProxy::SetCutLayerModifiers,
    &ExportLayerInfoProxy::GetLayerModifiers,
};

using Value = std::pair<std::int32_t, std::u16string>;

LayerModifierProxy modifier(ModifierTypeProxy type, const char16_t* separator) {
    return host::gcnew<LayerModifierProxy>(type, host::String(separator));
}

// The values of a returned list; its proxies are disposed.
std::vector<Value> valuesOf(const Modifiers& list) {
    std::vector<Value> values;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        values.emplace_back(static_cast<std::int32_t>(list[i].ModifierType()),
                            std::u16string(list[i].Separator().View()));
        list[i].Dispose();
    }
    return values;
}

host::List<LayerModifierProxy> listOf(std::initializer_list<LayerModifierProxy> modifiers) {
    host::List<LayerModifierProxy> list =
        host::gcnew<host::List<LayerModifierProxy>>(static_cast<std::int32_t>(modifiers.size()));
    for (const LayerModifierProxy& m : modifiers) {
        list.Add(m);
    }
    return list;
}

const Value kLevel{static_cast<std::int32_t>(ModifierTypeProxy::Level), u"-"};
const Value kPhase{static_cast<std::int32_t>(ModifierTypeProxy::PhaseCreated), u"_"};
const Value kOther{static_cast<std::int32_t>(ModifierTypeProxy::Workset), u"#"};

// An info whose other list holds one modifier, which no test of this list may change.
class ModifierLists : public LayerTest, public ::testing::WithParamInterface<ListCase> {
protected:
    ModifierLists() {
        const ListCase& other = GetParam().getOther == kLayerList.get ? kLayerList : kCutList;
        const LayerModifierProxy m = modifier(ModifierTypeProxy::Workset, u"#");
        (m_info.*other.add)(m);
        m.Dispose();
    }

    void TearDown() override {
        EXPECT_EQ(valuesOf((m_info.*GetParam().getOther)()), std::vector<Value>{kOther})
            << "the other list must not change";
        m_info.Dispose();
        LayerTest::TearDown();
    }

    void add(const LayerModifierProxy& m) const { (m_info.*GetParam().add)(m); }
    void remove(const LayerModifierProxy& m) const { (m_info.*GetParam().remove)(m); }
    Modifiers get() const { return (m_info.*GetParam().get)(); }
    void set(const Modifiers& list) const { (m_info.*GetParam().set)(list); }
    std::vector<Value> values() const { return valuesOf(get()); }

    ExportLayerInfoProxy m_info = host::gcnew<ExportLayerInfoProxy>();
};

TEST_P(ModifierLists, ANewInfoHasAnEmptyListNeverNull) {
    const ExportLayerInfoProxy fresh = host::gcnew<ExportLayerInfoProxy>();
    const Modifiers list = (fresh.*GetParam().get)();
    ASSERT_TRUE(list);
    EXPECT_EQ(list.Count(), 0);
    fresh.Dispose();
}

TEST_P(ModifierLists, AnAddedModifierIsCopiedAndReadBackAsNewProxies) {
    const LayerModifierProxy added = modifier(ModifierTypeProxy::Level, u"-");
    LayerModifier* const addedNative = added.getNativeObjectAsLayerModifier();
    add(added);
    added.Dispose(); // the info keeps its own copy

    const Modifiers first = get();
    const Modifiers second = get();
    ASSERT_EQ(first.Count(), 1);
    EXPECT_NE(first[0], added);
    EXPECT_NE(first[0], second[0]) << "every read makes new proxies";
    EXPECT_NE(first[0].getNativeObjectAsLayerModifier(), addedNative);
    EXPECT_NE(first[0].getNativeObjectAsLayerModifier(),
              second[0].getNativeObjectAsLayerModifier());
    EXPECT_EQ(valuesOf(second), std::vector<Value>{kLevel});

    // A returned modifier is the caller's copy: the info changes only when it is set back.
    first[0].Separator(host::String(u"/"));
    EXPECT_EQ(values(), std::vector<Value>{kLevel});
    set(first);
    EXPECT_EQ(values(), (std::vector<Value>{{kLevel.first, u"/"}}));
    valuesOf(first);
}

TEST_P(ModifierLists, AnEmptyListIsPassedAsAnEmptyArray) {
    const LayerModifierProxy m = modifier(ModifierTypeProxy::Level, u"-");
    add(m);
    add(m);
    m.Dispose();
    const interface_testing::CallCounter calls;
    set(listOf({}));
    EXPECT_EQ(calls.calls(), 1) << "the native setter is called, with no element to copy";
    EXPECT_TRUE(values().empty());
}

// The conversion reserves its native array once for the list's count: setting one entry or
// seven makes the same number of array allocations (the conversion's, the info's copy).
TEST_P(ModifierLists, AListIsConvertedIntoOneArrayAllocationWhateverItsLength) {
    const LayerModifierProxy m = modifier(ModifierTypeProxy::Level, u"-");
    const auto arraysAllocatedBy = [&](std::int32_t entries) {
        host::List<LayerModifierProxy> list = host::gcnew<host::List<LayerModifierProxy>>(entries);
        for (std::int32_t i = 0; i < entries; ++i) {
            list.Add(m);
        }
        const std::uint64_t before = Allor::AlloType<Allor::kArrayPool>::allocationCount();
        set(list);
        return Allor::AlloType<Allor::kArrayPool>::allocationCount() - before;
    };
    const std::uint64_t seven = arraysAllocatedBy(7);
    EXPECT_EQ(values().size(), 7u);
    const std::uint64_t one = arraysAllocatedBy(1);
    EXPECT_EQ(values().size(), 1u);
    EXPECT_EQ(seven, one);
    m.Dispose();
}

TEST_P(ModifierLists, TheSameModifierListedTwiceGivesTwoCopiesInListOrder) {
    const LayerModifierProxy level = modifier(ModifierTypeProxy::Level, u"-");
    const LayerModifierProxy phase = modifier(ModifierTypeProxy::PhaseCreated, u"_");
    set(listOf({level, phase, level}));
    level.Separator(host::String(u"changed after the call"));
    EXPECT_EQ(values(), (std::vector<Value>{kLevel, kPhase, kLevel}));
    level.Dispose();
    phase.Dispose();
}

TEST_P(ModifierLists, RemoveTakesOutTheFirstEqualModifierOnly) {
    const LayerModifierProxy level = modifier(ModifierTypeProxy::Level, u"-");
    const LayerModifierProxy phase = modifier(ModifierTypeProxy::PhaseCreated, u"_");
    set(listOf({level, phase, level}));
    // Equal by value: a distinct proxy with the same type and separator matches.
    const LayerModifierProxy equal = modifier(ModifierTypeProxy::Level, u"-");
    remove(equal);
    EXPECT_EQ(values(), (std::vector<Value>{kPhase, kLevel}));
    const LayerModifierProxy absent = modifier(ModifierTypeProxy::Level, u"+");
    remove(absent);
    EXPECT_EQ(values(), (std::vector<Value>{kPhase, kLevel}));
    for (const LayerModifierProxy& m : {level, phase, equal, absent}) {
        m.Dispose();
    }
}

// Lists the conversion refuses: the native setter is never called, the info keeps its list,
// and the copies made before the refusal are destroyed.
TEST_P(ModifierLists, ARefusedListLeavesTheInfoAsItWas) {
    const LayerModifierProxy level = modifier(ModifierTypeProxy::Level, u"-");
    const LayerModifierProxy phase = modifier(ModifierTypeProxy::PhaseCreated, u"_");
    set(listOf({phase}));
    const LayerModifierProxy disposed = modifier(ModifierTypeProxy::Level, u"-");
    disposed.Dispose();
    LayerModifier native;
    const auto notOwning = host::gcnew<LayerModifierProxy>(&native, false);

    struct Case {
        const char* name;
        Modifiers list;
        const char16_t* function; // of ArgumentNullExceptionProxy; null: the proxy is empty
    };
    const Case cases[] = {
        {"null list", nullptr, u"InternalAPITypeConverter::ManagedToNative"},
        {"third entry null", listOf({level, level, nullptr}),
         u"APILayerModifierProxyTypeConverter::ManagedToNative"},
        {"disposed entry", listOf({level, disposed}), nullptr},
        {"entry made with owned false", listOf({level, notOwning}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t modifiersBefore =
            interface_diagnostics::liveInstances(interface_diagnostics::NativeClass::LayerModifier);
        try {
            set(c.list);
            ADD_FAILURE() << "the list must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            ASSERT_NE(c.function, nullptr) << e.Message().ToUtf8();
            EXPECT_EQ(e.FunctionId().Function(), host::String(c.function));
            EXPECT_EQ(e.ArgumentName(), host::String(GetParam().argument));
        } catch (const InvalidObjectExceptionProxy& e) {
            EXPECT_EQ(c.function, nullptr);
            EXPECT_EQ(e.Message(), host::String(u"The managed object is not valid."));
        }
        EXPECT_EQ(
            interface_diagnostics::liveInstances(interface_diagnostics::NativeClass::LayerModifier),
            modifiersBefore)
            << "copies made before the refusal must be destroyed";
        EXPECT_EQ(values(), std::vector<Value>{kPhase});
    }
    EXPECT_EQ(native.getModifierType(), ModifierType::UnknownType) << "never touched";
    level.Dispose();
    phase.Dispose();
}

TEST_P(ModifierLists, AddAndRemoveRefuseAModifierThatHoldsNothing) {
    const LayerModifierProxy kept = modifier(ModifierTypeProxy::PhaseCreated, u"_");
    add(kept);
    const LayerModifierProxy disposed = modifier(ModifierTypeProxy::PhaseCreated, u"_");
    disposed.Dispose();
    for (auto operation : {GetParam().add, GetParam().remove}) {
        const interface_testing::CallCounter calls;
        EXPECT_THROW((m_info.*operation)(disposed), InvalidObjectExceptionProxy);
        EXPECT_EQ(calls.calls(), 0);
    }
    EXPECT_EQ(values(), std::vector<Value>{kPhase});
    kept.Dispose();
}

// A failure while the second entry is copied out: the proxy already made for the first is
// dropped with the list and released through the hospice, the returned array is destroyed.
TEST_P(ModifierLists, AFailureInTheMiddleOfAReadLeavesNothingBehind) {
    const LayerModifierProxy level = modifier(ModifierTypeProxy::Level, u"-");
    set(listOf({level, level}));
    level.Dispose();
    for (const auto kind :
         {interface_testing::FailureKind::BadAlloc, interface_testing::FailureKind::Foreign}) {
        // The native calls: the getter, then one copy per entry.
        const interface_testing::ScopedFailure failure(3, kind);
        EXPECT_THROW(static_cast<void>(get()), InternalExceptionProxy);
        EXPECT_TRUE(failure.fired());
    }
    EXPECT_EQ(values(), (std::vector<Value>{kLevel, kLevel}));
}

INSTANTIATE_TEST_SUITE_P(BothLists, ModifierLists, ::testing::Values(kLayerList, kCutList));

// With a hospice that has no room, a finalised proxy's native object is destroyed at once on
// the finaliser thread: a list or entry released too early would be read after it is freed.
class ModifierListsWithoutHospiceRoom : public ::testing::TestWithParam<ListCase> {
protected:
    OskeraApplication m_application{0};
};

// The caller drops its last handle to the list, and with it the listed modifiers, from
// inside the call while the first entry is being copied: both stay alive until the copies
// are made and the setter has returned, and are released after that.
TEST_P(ModifierListsWithoutHospiceRoom, AListDroppedDuringItsOwnConversionStaysUntilTheCallEnds) {
    const std::int64_t modifiers =
        interface_diagnostics::liveInstances(interface_diagnostics::NativeClass::LayerModifier);
    const ExportLayerInfoProxy info = host::gcnew<ExportLayerInfoProxy>();
    host::IList<LayerModifierProxy> list =
        listOf({modifier(ModifierTypeProxy::Level, u"-"),
                modifier(ModifierTypeProxy::PhaseCreated, u"_")});
    {
        // The first native call is the copy of the first entry into the native array.
        const interface_testing::ScopedFailure dropInside(1, [&] {
            list = nullptr;
            host::GC::WaitForPendingFinalizers();
        });
        (info.*GetParam().set)(list);
        EXPECT_TRUE(dropInside.fired());
    }
    EXPECT_EQ(valuesOf((info.*GetParam().get)()), (std::vector<Value>{kLevel, kPhase}));
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(
        interface_diagnostics::liveInstances(interface_diagnostics::NativeClass::LayerModifier),
        modifiers + 2)
        << "only the info's copies are left";
    info.Dispose();
    EXPECT_EQ(
        interface_diagnostics::liveInstances(interface_diagnostics::NativeClass::LayerModifier),
        modifiers);
}

INSTANTIATE_TEST_SUITE_P(BothLists, ModifierListsWithoutHospiceRoom,
                         ::testing::Values(kLayerList, kCutList));

// A caller's own list: its Count says what the test wants, whatever it holds, and its
// enumerator can be made to fail in MoveNext (after some elements) and in Dispose.
struct CallerListBehaviour {
    std::int32_t reportedCount = 0;
    std::int32_t failAfter = -1; // MoveNext throws once this many elements were handed out
    bool disposeFails = false;
};

class CallerListEnumerator : public host::implementation::Object,
                             public virtual host::implementation::IEnumerator<LayerModifierProxy> {
public:
    CallerListEnumerator(host::List<LayerModifierProxy> items, CallerListBehaviour behaviour,
                         int* disposals)
        : m_items(std::move(items))
        , m_behaviour(behaviour)
        , m_disposals(disposals) {
        host::GC::SuppressFinalize(*this);
    }
    bool MoveNext() override {
        if (m_position + 1 == m_behaviour.failAfter) {
            throw host::InvalidOperationException(host::String(u"the walk failed"));
        }
        return ++m_position < m_items.Count();
    }
    LayerModifierProxy Current() override { return m_items[m_position]; }
    host::Object CurrentObject() override { return Current(); }
    void Reset() override { m_position = -1; }
    void Dispose() override {
        ++*m_disposals;
        if (m_behaviour.disposeFails) {
            throw host::InvalidOperationException(host::String(u"the dispose failed"));
        }
    }

private:
    host::List<LayerModifierProxy> m_items;
    CallerListBehaviour m_behaviour;
    int* m_disposals;
    std::int32_t m_position = -1;
};

class CallerList : public host::implementation::Object,
                   public virtual host::implementation::IList<LayerModifierProxy> {
public:
    CallerList(host::List<LayerModifierProxy> items, CallerListBehaviour behaviour)
        : m_items(std::move(items))
        , m_behaviour(behaviour) {
        host::GC::SuppressFinalize(*this);
    }
    std::int32_t Count() override { return m_behaviour.reportedCount; }
    LayerModifierProxy Item(std::int32_t index) override { return m_items[index]; }
    void Add(LayerModifierProxy item) override { m_items.Add(item); }
    host::IEnumerator<LayerModifierProxy> GetEnumerator() override {
        return host::gcnew<host::Handle<CallerListEnumerator>>(m_items, m_behaviour, &disposals);
    }
    host::IEnumerator<> GetBasicIEnumerator() override { return GetEnumerator(); }

    int disposals = 0;

private:
    host::List<LayerModifierProxy> m_items;
    CallerListBehaviour m_behaviour;
};

using CallerListHandle = host::Handle<CallerList>;

class CallerLists : public LayerTest, public ::testing::WithParamInterface<ListCase> {
protected:
    void TearDown() override {
        m_info.Dispose();
        for (const LayerModifierProxy& m : m_modifiers) {
            m.Dispose();
        }
        LayerTest::TearDown();
    }

    CallerListHandle listOf(std::vector<LayerModifierProxy> modifiers,
                            CallerListBehaviour behaviour) {
        host::List<LayerModifierProxy> items = host::gcnew<host::List<LayerModifierProxy>>(
            static_cast<std::int32_t>(modifiers.size()));
        for (const LayerModifierProxy& m : modifiers) {
            items.Add(m);
            m_modifiers.push_back(m);
        }
        return host::gcnew<CallerListHandle>(items, behaviour);
    }
    void set(const CallerListHandle& list) const {
        (m_info.*GetParam().set)(host::IList<LayerModifierProxy>(list));
    }
    std::vector<Value> values() const { return valuesOf((m_info.*GetParam().get)()); }

    ExportLayerInfoProxy m_info = host::gcnew<ExportLayerInfoProxy>();
    std::vector<LayerModifierProxy> m_modifiers;
};

// The elements taken are the enumerator's, whatever Count claims: a negative count does not
// break the array's reservation, a huge one reserves no more than a bounded amount, a count
// too small or too large takes exactly the elements the walk yields.
TEST_P(CallerLists, TheEnumeratorDecidesWhatIsTakenWhateverCountReports) {
    struct Case {
        std::int32_t reportedCount;
        std::int32_t elements;
    };
    constexpr Case kCases[] = {
        {-1, 1},
        {std::numeric_limits<std::int32_t>::min(), 2},
        {std::numeric_limits<std::int32_t>::max(), 1},
        {0, 3},
        {5, 2},
        {1'000'000, 0},
    };
    const std::vector<Value> kAll{kLevel, kPhase, kOther};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << "Count() " << c.reportedCount << ", " << c.elements << " elements");
        std::vector<LayerModifierProxy> modifiers;
        const LayerModifierProxy all[] = {modifier(ModifierTypeProxy::Level, u"-"),
                                          modifier(ModifierTypeProxy::PhaseCreated, u"_"),
                                          modifier(ModifierTypeProxy::Workset, u"#")};
        for (std::int32_t i = 0; i < 3; ++i) {
            if (i < c.elements) {
                modifiers.push_back(all[i]);
            } else {
                all[i].Dispose();
            }
        }
        const CallerListHandle list = listOf(modifiers, {.reportedCount = c.reportedCount});
        ASSERT_NO_THROW(set(list));
        EXPECT_EQ(values(), std::vector<Value>(kAll.begin(), kAll.begin() + c.elements));
        EXPECT_EQ(list.get()->disposals, 1);
    }
}

// When the walk fails and the enumerator's Dispose fails too, the walk's failure is the one
// that reaches the caller, as for range-for; the enumerator is disposed once either way, and
// the info keeps what it had.
TEST_P(CallerLists, TheFirstFailureWinsWhenTheWalkAndDisposeBothFail) {
    struct Case {
        const char* name;
        CallerListBehaviour behaviour;
        const char16_t* expected; // the message of the failure that leaves
    };
    const Case kCases[] = {
        {"the walk fails", {.reportedCount = 2, .failAfter = 1}, u"the walk failed"},
        {"both fail",
         {.reportedCount = 2, .failAfter = 1, .disposeFails = true},
         u"the walk failed"},
        {"only Dispose fails", {.reportedCount = 2, .disposeFails = true}, u"the dispose failed"},
    };
    const LayerModifierProxy kept = modifier(ModifierTypeProxy::Workset, u"#");
    (m_info.*GetParam().add)(kept);
    kept.Dispose();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const CallerListHandle list = listOf({modifier(ModifierTypeProxy::Level, u"-"),
                                              modifier(ModifierTypeProxy::PhaseCreated, u"_")},
                                             c.behaviour);
        try {
            set(list);
            ADD_FAILURE() << "the list's failure did not leave the call";
        } catch (const host::InvalidOperationException& failure) {
            EXPECT_EQ(failure.Message(), host::String(c.expected));
        }
        EXPECT_EQ(list.get()->disposals, 1);
        EXPECT_EQ(values(), std::vector<Value>{kOther});
    }
}

INSTANTIATE_TEST_SUITE_P(BothLists, CallerLists, ::testing::Values(kLayerList, kCutList));

} // namespace
} // namespace layer_test
