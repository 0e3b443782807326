// The fault sweep: every native call that an operation of the identity table makes fails in
// each way a native call can fail, and each time the caller sees the translated exception
// with the right identity, the state guard is balanced, no native object is leaked or
// destroyed twice, and the state the operation works on is as it was.
#include <cstdint>
#include <iostream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "NativeCensus.h"
#include "SweepCase.h"

namespace reliability {
namespace {

using interface_testing::FailureKind;

// What an injected call does.
enum class Injection {
    ApplicationError, // the native ApplicationException: the foundation's API exception
    OutOfMemory,      // std::bad_alloc: InternalExceptionProxy
    Foreign,          // a class of no known kind: InternalExceptionProxy
    Integer,          // a plain int: InternalExceptionProxy
    HostException,    // a host exception raised inside the call: passes unchanged
};

constexpr Injection kInjections[] = {Injection::ApplicationError, Injection::OutOfMemory,
                                     Injection::Foreign, Injection::Integer,
                                     Injection::HostException};

const char* nameOf(Injection injection) {
    switch (injection) {
    case Injection::ApplicationError:
        return "ApplicationException";
    case Injection::OutOfMemory:
        return "std::bad_alloc";
    case Injection::Foreign:
        return "foreign native exception";
    case Injection::Integer:
        return "int";
    case Injection::HostException:
        return "host exception";
    }
    return "?";
}

constexpr char kApplicationMessage[] = "The mapping is locked by another export.";
constexpr std::u16string_view kHostMessage = u"raised by the host inside the native call";
constexpr std::u16string_view kNativeFailureMessage =
    u"An unidentified native exception was thrown by internal Oskera code.";

void arm(std::int64_t call, Injection injection) {
    switch (injection) {
    case Injection::ApplicationError:
        interface_testing::armFailure(call, FailureKind::ApplicationException, kApplicationMessage);
        return;
    case Injection::OutOfMemory:
        interface_testing::armFailure(call, FailureKind::BadAlloc);
        return;
    case Injection::Foreign:
        interface_testing::armFailure(call, FailureKind::Foreign);
        return;
    case Injection::Integer:
        interface_testing::armFailure(call, FailureKind::Integer);
        return;
    case Injection::HostException:
        interface_testing::armHook(
            call, [] { throw host::InvalidOperationException(host::String(kHostMessage)); });
        return;
    }
}

// Disarms however the call ends.
struct Disarm {
    Disarm() = default;
    Disarm(const Disarm&) = delete;
    Disarm& operator=(const Disarm&) = delete;
    ~Disarm() { interface_testing::disarm(); }
};

// Host objects alive now: made and not yet destroyed.
std::int64_t liveHostObjects() {
    return host::GC::ObjectsCreated() - host::GC::ObjectsDisposed() - host::GC::ObjectsFinalized();
}

// Runs `call` and checks that it raised exactly what `injection` must turn into.
void expectTranslated(const std::function<void()>& call, Injection injection,
                      const identity::Operation& row) {
    try {
        call();
        ADD_FAILURE() << "raised nothing";
    } catch (const ApplicationExceptionProxy& raised) {
        EXPECT_EQ(injection, Injection::ApplicationError) << "raised ApplicationExceptionProxy";
        EXPECT_EQ(raised.Message().ToUtf8(), kApplicationMessage);
    } catch (const InternalExceptionProxy& raised) {
        EXPECT_TRUE(injection == Injection::OutOfMemory || injection == Injection::Foreign ||
                    injection == Injection::Integer)
            << "raised InternalExceptionProxy: " << raised.Message().ToUtf8() << " at "
            << raised.FunctionId().Function().ToUtf8() << ":" << raised.FunctionId().Line();
        EXPECT_EQ(raised.Message(), host::String(kNativeFailureMessage));
        EXPECT_EQ(raised.FunctionId().File(), host::String(row.file));
        EXPECT_EQ(raised.FunctionId().Function(), host::String(row.function));
        EXPECT_EQ(raised.FunctionId().Line(), row.nativeFailureLine);
    } catch (const host::InvalidOperationException& raised) {
        EXPECT_EQ(injection, Injection::HostException) << "raised the host's exception";
        EXPECT_EQ(raised.Message(), host::String(kHostMessage));
    } catch (const host::Exception& raised) {
        ADD_FAILURE() << "raised another host exception: " << raised.Message().ToUtf8();
    } catch (...) {
        ADD_FAILURE() << "a native exception left the operation untranslated";
    }
}

const SweepCases& allCases() {
    static const SweepCases cases = [] {
        SweepCases built;
        addKeyInfoCases(built);
        addLayerCases(built);
        addTableCases(built);
        return built;
    }();
    return cases;
}

std::string describe(const identity::Operation& row) {
    // Only construction functions share a name; their construction tells them apart.
    std::string name = utf8(row.function);
    if (row.construction == identity::Construction::Value) {
        return name + " (value)";
    }
    if (row.construction == identity::Construction::Default) {
        return name + " (default)";
    }
    if (row.construction == identity::Construction::Copy) {
        return name + " (copy)";
    }
    return name;
}

const SweepCase* caseOf(const identity::Operation& row) {
    for (const SweepCase& c : allCases()) {
        if (c.function == row.function && c.construction == row.construction) {
            return &c;
        }
    }
    return nullptr;
}

class FaultSweep : public ::testing::Test {
protected:
    // Finalised proxies hand their objects to this application's hospice.
    OskeraApplication m_application{4096};
};

// Every row that makes native calls has a case, and every case has a row.
TEST_F(FaultSweep, EveryCallSiteHasACase) {
    for (const identity::Operation& row : identity::kOperations) {
        if (!row.nativeCalls.empty()) {
            EXPECT_NE(caseOf(row), nullptr)
                << "no sweep case for " << describe(row) << " (" << row.nativeCalls.size()
                << " call sites); add one in tests/reliability/";
        }
    }
    std::set<std::pair<std::u16string, identity::Construction>> seen;
    for (const SweepCase& c : allCases()) {
        EXPECT_NE(identity::find(c.function, c.construction), nullptr)
            << "the identity table has no row for the case " << utf8(c.function);
        EXPECT_TRUE(seen.emplace(c.function, c.construction).second)
            << "two cases for " << utf8(c.function);
    }
}

// Counts of what a sweep covered.
struct Coverage {
    std::int64_t injectionPoints = 0; // calls made, repeated ones once per element
    std::int64_t injections = 0;
};

// Sweeps one call: `sites[i]` is the identity table's row of the operation whose native call
// is the i-th the call makes, `calls[i]` that native call.
void sweepCall(const std::function<PreparedCall(Scene&)>& prepare,
               const std::vector<const identity::Operation*>& sites,
               const std::vector<std::string_view>& calls, Coverage& coverage) {
    // Unarmed, the call makes exactly the native calls listed, and leaves nothing behind.
    {
        const NativeCensus before = NativeCensus::take();
        {
            Scene scene;
            const PreparedCall call = prepare(scene);
            const interface_testing::CallCounter counter;
            call.run();
            EXPECT_EQ(counter.calls(), static_cast<std::int64_t>(calls.size()))
                << "the operation makes other native calls than the table lists";
        }
        settle();
        EXPECT_EQ(NativeCensus::take(), before) << NativeCensus::take().differencesFrom(before);
    }
    for (std::size_t site = 1; site <= calls.size(); ++site) {
        ++coverage.injectionPoints;
        const identity::Operation& row = *sites[site - 1];
        SCOPED_TRACE("call " + std::to_string(site) + ": " + std::string(calls[site - 1]) + " in " +
                     describe(row));
        // The native call runs with the operation's guard open.
        {
            Scene scene;
            const PreparedCall call = prepare(scene);
            const int guards = OSKERA_MAINTAIN_STATE::openOnThisThread();
            int guardsInside = -1;
            {
                const Disarm disarm;
                interface_testing::armHook(static_cast<std::int64_t>(site), [&] {
                    guardsInside = OSKERA_MAINTAIN_STATE::openOnThisThread();
                });
                call.run();
            }
            EXPECT_GT(guardsInside, guards) << "the native call ran outside the state guard";
        }
        settle();
        for (const Injection injection : kInjections) {
            ++coverage.injections;
            SCOPED_TRACE(nameOf(injection));
            const NativeCensus before = NativeCensus::take();
            const std::int64_t hostObjectsBefore = liveHostObjects();
            {
                Scene scene;
                const PreparedCall call = prepare(scene);
                const std::string stateBefore = call.observe ? call.observe() : "";
                const NativeCensus prepared = NativeCensus::take();
                const int guards = OSKERA_MAINTAIN_STATE::openOnThisThread();
                {
                    const Disarm disarm;
                    arm(static_cast<std::int64_t>(site), injection);
                    expectTranslated(call.run, injection, row);
                    EXPECT_FALSE(interface_testing::isArmed()) << "the armed call never came";
                }
                EXPECT_EQ(OSKERA_MAINTAIN_STATE::openOnThisThread(), guards)
                    << "the state guard was not closed as often as it was opened";
                if (call.observe) {
                    EXPECT_EQ(call.observe(), stateBefore)
                        << "the failing operation changed what it works on";
                }
                settle();
                const NativeCensus after = NativeCensus::take();
                EXPECT_EQ(after, prepared) << "native objects leaked or destroyed twice: "
                                           << after.differencesFrom(prepared);
            }
            settle();
            const NativeCensus after = NativeCensus::take();
            EXPECT_EQ(after, before) << after.differencesFrom(before);
            EXPECT_EQ(liveHostObjects(), hostObjectsBefore) << "host objects leaked";
        }
    }
}

TEST_F(FaultSweep, EveryCallSiteFailsCleanly) {
    std::int64_t callSites = 0; // native calls the table lists
    std::int64_t operations = 0;
    std::set<std::u16string_view> classes;
    Coverage coverage;
    for (const identity::Operation& row : identity::kOperations) {
        const SweepCase* sweepCase = caseOf(row);
        if (row.nativeCalls.empty() || sweepCase == nullptr) {
            continue;
        }
        SCOPED_TRACE(describe(row));
        ++operations;
        callSites += static_cast<std::int64_t>(row.nativeCalls.size());
        classes.insert(row.proxyClass);
        const std::vector<std::string_view> calls = callSequence(*sweepCase, row);
        sweepCall(sweepCase->prepare, std::vector<const identity::Operation*>(calls.size(), &row),
                  calls, coverage);
    }
    std::cout << "fault sweep: " << callSites << " call sites in " << operations
              << " operations of " << classes.size() << " proxy classes; "
              << coverage.injectionPoints << " calls made, each failed " << std::size(kInjections)
              << " ways: " << coverage.injections << " injections" << std::endl;
    EXPECT_GT(callSites, 0);
}

// The members without an envelope of their own (Current, the public iterator getters,
// GetEnumerator) reach operations that have one; a failure anywhere in them reports the
// operation that failed, and what earlier operations made is released.
TEST_F(FaultSweep, MembersOverSeveralOperationsFailCleanly) {
    SweepCases composites;
    addCompositeTableCases(composites);
    Coverage coverage;
    for (const SweepCase& composite : composites) {
        SCOPED_TRACE(utf8(composite.function));
        std::vector<const identity::Operation*> sites;
        std::vector<std::string_view> calls;
        for (const std::u16string& reached : composite.reaches) {
            const identity::Operation* row = identity::find(reached);
            ASSERT_NE(row, nullptr) << "no row for " << utf8(reached);
            for (const std::string_view call : row->nativeCalls) {
                sites.push_back(row);
                calls.push_back(call);
            }
        }
        sweepCall(composite.prepare, sites, calls, coverage);
    }
    std::cout << "fault sweep over members without an envelope: " << composites.size()
              << " members, " << coverage.injectionPoints << " calls made, " << coverage.injections
              << " injections" << std::endl;
    EXPECT_GT(coverage.injections, 0);
}

} // namespace
} // namespace reliability
