// The failure switch: each kind of failure, the N-th call, hooks, and what counts as a call.
#include <functional>
#include <new>
#include <vector>

#include <interfaceapi/interface/Interface.h>

#include "NativeTest.h"

namespace interface_test {
namespace {

using interface_testing::armFailure;
using interface_testing::armHook;
using interface_testing::CallCounter;
using interface_testing::FailureKind;
using interface_testing::isArmed;
using interface_testing::ScopedFailure;

// Checks the switch that makes a chosen native call throw or run a hook, and the counters that
// tell how many native calls were made. The fixture builds a small table and a layer info while
// the switch is off; tests then arm it, make calls and look at what was thrown, what changed and
// whether the arming is still pending. The count runs over native calls on whatever object,
// constructors included. Keys and infos must therefore be built before arming, or they use up the
// count meant for the call under test.
class FaultInjectionTest : public NativeTest {
protected:
    // A table with three font mappings, and a layer info with two modifiers.
    void SetUp() override {
        table = std::make_unique<ExportFontTable>();
        // Each name serves as both key and destination. The tests rely on A being present and on D
        // and Z being absent.
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            table->add(ExportFontKey(str(name)), ExportFontInfo(str(name)));
        }
        info = std::make_unique<ExportLayerInfo>();
        // Equal in type and separator to the modifier that a later test adds and removes.
        info->addLayerModifier(LayerModifier(ModifierType::Level, str(u"-")));
        info->addLayerModifier(LayerModifier(ModifierType::PhaseCreated, str(u"_")));
    }
    // Held by pointer so that a test can destroy the table or the info halfway through, even from
    // inside a hook.
    std::unique_ptr<ExportFontTable> table;
    std::unique_ptr<ExportLayerInfo> info;
};

// getCount takes no arguments, so no other native call can come between arming and the call that
// is to fail.
TEST_F(FaultInjectionTest, EachKindOfFailureIsThrownByTheArmedCall) {
    {
        // The block ends the guard before the plain armings below begin.
        const ScopedFailure failure(1, FailureKind::ApplicationException, "broken on purpose");
        EXPECT_EQ(applicationErrorOf([&] { table->getCount(); }), u"broken on purpose");
        EXPECT_TRUE(failure.fired());
    }
    armFailure(1, FailureKind::BadAlloc);
    EXPECT_THROW(table->getCount(), std::bad_alloc);
    armFailure(1, FailureKind::Foreign);
    EXPECT_THROW(table->getCount(), interface_testing::ForeignNativeFailure);
    armFailure(1, FailureKind::Integer);
    // Written out because EXPECT_THROW checks the type of what is thrown but not its value, and
    // the number matters here.
    try {
        table->getCount();
        // Without this line a call that returned normally would pass unnoticed.
        ADD_FAILURE() << "nothing thrown";
    } catch (int value) {
        EXPECT_EQ(value, interface_testing::kIntegerFailure);
    }
    // Each arming fires once.
    EXPECT_FALSE(isArmed());
    // The same call that has just failed now succeeds, with the three mappings of the fixture
    // intact.
    EXPECT_EQ(table->getCount(), 3);
}

TEST_F(FaultInjectionTest, TheNthCallFromNowFailsAndTheCallsBeforeItDoNot) {
    // Both arguments are made before arming: their constructors are native calls and would use up
    // two of the three.
    const ExportFontKey key(str(u"D"));
    const ExportFontInfo value(str(u"D"));
    // Traced: getCount is call 1, containsKey is call 2 and add is call 3, the one that throws.
    armFailure(3, FailureKind::BadAlloc);
    EXPECT_EQ(table->getCount(), 3);
    EXPECT_FALSE(table->containsKey(key));
    // Two of the three calls have been made, so the arming is still pending.
    EXPECT_TRUE(isArmed());
    EXPECT_THROW(table->add(key, value), std::bad_alloc);
    EXPECT_FALSE(isArmed());
    // The failing call changed nothing.
    EXPECT_EQ(table->getCount(), 3);
    EXPECT_FALSE(table->containsKey(key));
}

TEST_F(FaultInjectionTest, DisarmCancelsAndRearmingReplaces) {
    armFailure(1, FailureKind::BadAlloc);
    interface_testing::disarm();
    EXPECT_EQ(table->getCount(), 3);
    armFailure(1, FailureKind::BadAlloc);
    // Replaces the arming above instead of joining it. Were the first still active, the next
    // getCount would throw bad_alloc; as it is, that call passes and the one after it throws the
    // foreign failure.
    armFailure(2, FailureKind::Foreign);
    EXPECT_EQ(table->getCount(), 3);
    EXPECT_THROW(table->getCount(), interface_testing::ForeignNativeFailure);
    // Calls are counted from 1, so 0 names no call and is refused.
    EXPECT_THROW(armFailure(0, FailureKind::BadAlloc), std::invalid_argument);
}

// Every kind of native call is a point where the switch can fail; it fails before the call
// changes anything, and each of these operations is exactly one native call (the copies the
// library makes while serving it are part of it).
TEST_F(FaultInjectionTest, EveryKindOfNativeCallIsOneCallThatCanFailWithoutChangingAnything) {
    const ExportFontKey key(str(u"A"));
    // A key of its own for the setter case, so that `key` keeps naming the present mapping A.
    ExportFontKey mutableKey(str(u"m"));
    const ExportFontKey newKey(str(u"Z"));
    const ExportFontInfo newInfo(str(u"Z"));
    const LayerModifier one(ModifierType::Level, str(u"-"));
    ExportFontTableIterator iterator = table->getExportFontTableIterator();
    // Starts empty, gets one element in the array case and is then the argument of
    // setLayerModifiers.
    Arr<LayerModifier> modifiers;

    // Everything the calls below can change, read while the switch is off.
    const auto fingerprint = [&] {
        // The bars keep the fields apart. Before the first case the print is "m|ABC|-_||-": key
        // name, table keys, separators, no array elements, and an iterator standing on no mapping.
        std::u16string print = text(mutableKey.getOriginalFontName()) + u"|";
        for (const ExportFontKey& k : Arr<ExportFontKey>(table->getKeys())) {
            print += text(k.getOriginalFontName());
        }
        print += u"|";
        for (const LayerModifier& m : Arr<LayerModifier>(info->getLayerModifiers())) {
            print += text(m.getSeparator());
        }
        // One star per element, so an append shows as a longer field.
        print += u"|" + std::u16string(static_cast<std::size_t>(modifiers.count()), u'*') + u"|";
        try {
            // The holder is empty both before the first mapping and past the last; the "done"
            // added below tells these two apart.
            const Owner<ExportFontKey> at(iterator.getKey());
            print += at ? text(at->getOriginalFontName()) : u"-";
            print += iterator.isDone() ? u"done" : u"";
        } catch (const ApplicationException&) {
            // Once the table has changed, the iterator throws on use. Recording that as a state
            // lets the later cases still be compared.
            print += u"stale";
        }
        return print;
    };

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The order matters, because each call is also made for real and its effect stays for the
    // following cases. The iterator cases come before add, which makes the iterator stale, and
    // clear comes last because earlier cases need mapping A.
    const std::vector<Case> cases = {
        {"default constructor",
         [] {
             const ExportFontKey k;
         }},
        {"value constructor",
         [] {
             // The strings are built inside the case, and the count must still be one: making them
             // is no native call.
             const ExportLayerKey k(str(u"a"), str(u"b"), SpecialType::Default);
         }},
        {"copy constructor",
         [&] {
             const ExportFontKey k(key);
         }},
        {"layer info copy constructor",
         [&] {
             // The two modifiers are copied as well, but inside this call, so they add nothing to
             // the count.
             const ExportLayerInfo i(*info);
         }},
        {"heap constructor",
         [] {
             // When the constructor throws, the new-expression frees the memory itself and the
             // Owner is never made.
             const Owner<ExportLayerKey> k(new ExportLayerKey());
         }},
        {"table constructor",
         [] {
             const ExportLayerTable t;
         }},
        {"copy()",
         [&] {
             const Owner<ExportLayerInfo> i(info->copy());
         }},
        {"getter",
         [&] {
             key.getOriginalFontName();
         }},
        {"setter",
         [&] {
             mutableKey.setOriginalFontName(str(u"changed"));
         }},
        {"getCount",
         [&] {
             table->getCount();
         }},
        {"containsKey",
         [&] {
             table->containsKey(key);
         }},
        {"lookup",
         [&] {
             const Owner<ExportFontInfo> i(table->getExportFontInfo(key));
         }},
        {"getKeys",
         [&] {
             const Arr<ExportFontKey> keys(table->getKeys());
         }},
        {"getValues",
         [&] {
             const Arr<ExportFontInfo> values(table->getValues());
         }},
        {"iterator getter",
         [&] {
             const auto it = table->getExportFontTableIterator();
         }},
        {"moveNext",
         [&] {
             // The real run steps onto A, which getKey and getValue below then hand out.
             iterator.moveNext();
         }},
        {"isDone",
         [&] {
             iterator.isDone();
         }},
        {"getKey",
         [&] {
             const Owner<ExportFontKey> k(iterator.getKey());
         }},
        {"getValue",
         [&] {
             const Owner<ExportFontInfo> i(iterator.getValue());
         }},
        {"iterator copy()",
         [&] {
             const Owner<ExportFontTableIterator> it(iterator.copy());
         }},
        {"reset",
         [&] {
             // The real run leaves A again, so the last field of the print goes from "A" back to
             // "-".
             iterator.reset();
         }},
        {"getLayerModifiers",
         [&] {
             const Arr<LayerModifier> m(info->getLayerModifiers());
         }},
        {"array element copy",
         [&] {
             modifiers.append(one);
         }},
        {"addLayerModifier",
         [&] {
             info->addLayerModifier(one);
         }},
        {"removeLayerModifier",
         [&] {
             info->removeLayerModifier(one);
         }},
        {"setLayerModifiers",
         [&] {
             info->setLayerModifiers(modifiers);
         }},
        {"clearCutLayerModifiers",
         [&] {
             info->clearCutLayerModifiers();
         }},
        {"add",
         [&] {
             // The first case that changes the table; from here on the iterator prints as "stale".
             table->add(newKey, newInfo);
         }},
        {"remove",
         [&] {
             // Removes the Z that the real run of the case above has added.
             table->remove(newKey);
         }},
        {"clear",
         [&] {
             table->clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking the print makes native calls itself, so it has to happen before arming and
        // outside the life of the counter.
        const std::u16string before = fingerprint();
        // Compared after the failure to show that a call broken off leaves no object behind.
        const auto liveBefore = interface_diagnostics::totalLiveInstances();
        armFailure(1, FailureKind::BadAlloc);
        EXPECT_THROW(c.call(), std::bad_alloc);
        // The arming is used up, so the exception came from the switch and not from elsewhere.
        EXPECT_FALSE(isArmed());
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(interface_diagnostics::totalLiveInstances(), liveBefore) << liveReport();

        // The second run is the real one. Failing at call 1 shows only that there is at least one
        // native call; the counter shows that there is no second.
        const CallCounter counter;
        c.call();
        EXPECT_EQ(counter.calls(), 1);
    }
}

TEST_F(FaultInjectionTest, CallCountersCountOutermostCallsOnly) {
    const CallCounter outer;
    {
        // Counters nest: the inner one sees the 2 calls of its block, while the outer one sees
        // those and the one after it, 3 in all.
        const CallCounter inner;
        const Arr<ExportFontInfo> values(table->getValues()); // 1 call, 3 copies inside it
        const Owner<ExportLayerInfo> copy(info->copy());      // 1 call, 2 modifiers inside it
        EXPECT_EQ(inner.calls(), 2);
    }
    const Arr<LayerModifier> modifiers(info->getLayerModifiers());
    EXPECT_EQ(outer.calls(), 3);
}

TEST_F(FaultInjectionTest, DestructorsAreNoFaultPoints) {
    auto* key = new ExportFontKey(str(u"x"));
    // Armed after the key is built, as its constructor would otherwise be the failing call.
    const ScopedFailure failure(1, FailureKind::BadAlloc);
    delete key;
    // This also destroys the keys and infos in the table, still without touching the count.
    table.reset();
    info.reset();
    // A count of one is still unused after three deletions, so cleanup can run while a failure is
    // armed.
    EXPECT_FALSE(failure.fired());
}

TEST_F(FaultInjectionTest, AHookRunsInsideTheArmedCallWhichThenGoesOn) {
    std::vector<std::string> log;
    // The hook is tied to the second getCount and runs before that call yields its result.
    armHook(2, [&] {
        log.push_back("hook");
        // Native calls made by the hook belong to the hooked call and are not counted.
        log.push_back("count " + std::to_string(table->getCount()));
    });
    const CallCounter counter;
    log.push_back("first " + std::to_string(table->getCount()));
    // The text is put together only after getCount has returned, so both lines of the hook come
    // before "second 3" in the log.
    log.push_back("second " + std::to_string(table->getCount()));
    log.push_back("third " + std::to_string(table->getCount()));
    EXPECT_EQ(log, (std::vector<std::string>{"first 3", "hook", "count 3", "second 3", "third 3"}));
    // getCount ran four times, but the run inside the hook is not counted.
    EXPECT_EQ(counter.calls(), 3);
}

TEST_F(FaultInjectionTest, WhatAHookThrowsPassesOnAndTheCallIsNotMade) {
    // The hook throws before clear has done its work, so all three mappings are still there
    // afterwards.
    armHook(1, [] { throw ApplicationException("from the hook"); });
    EXPECT_EQ(applicationErrorOf([&] { table->clear(); }), u"from the hook");
    EXPECT_EQ(table->getCount(), 3);
}

TEST_F(FaultInjectionTest, AHookCanDestroyTheTableUnderARunningIteratorCall) {
    ExportFontTableIterator iterator = table->getExportFontTableIterator();
    ASSERT_TRUE(iterator.moveNext());
    // The table goes away after moveNext has been entered. The call must look at the state of the
    // table after the hook has run, not before, to report this instead of using a destroyed table.
    armHook(1, [&] { table.reset(); });
    EXPECT_EQ(applicationErrorOf([&] { iterator.moveNext(); }),
              u"The export mapping table of this iterator has been destroyed.");
}

TEST_F(FaultInjectionTest, TheSlowPathIsTakenOnlyWhileArmedOrCounting) {
    // Off, a native call only reads the flag checked here.
    EXPECT_FALSE(interface_testing::nativeCallHooksActive());
    // Armed for the second call so that the flag can be seen set before anything fails; the first
    // getCount passes with the switch still on.
    armFailure(2, FailureKind::BadAlloc);
    EXPECT_TRUE(interface_testing::nativeCallHooksActive());
    table->getCount();
    EXPECT_THROW(table->getCount(), std::bad_alloc);
    // Firing clears the flag by itself, without disarm.
    EXPECT_FALSE(interface_testing::nativeCallHooksActive());
    {
        // A counter alone is enough to set the flag, and its end clears it again.
        const CallCounter counter;
        EXPECT_TRUE(interface_testing::nativeCallHooksActive());
    }
    EXPECT_FALSE(interface_testing::nativeCallHooksActive());
}

} // namespace
} // namespace interface_test
