// The error translation when translating fails: an application error whose message cannot
// be read or copied, memory exhausted while the foundation builds its exception or while the
// instance check builds its error. Nothing native leaves an operation, in any envelope.
#include <exception>
#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/interface/testing/FaultInjection.h>
#include <interfaceapi/utility/Allocators.h>

#include "Expectations.h"
#include "support/AllocationCounter.h"

namespace proxies_test {
namespace {

// An application error whose message cannot be read: getMessage throws `failure`.
template <class Failure>
class UnreadableError : public ApplicationException {
public:
    explicit UnreadableError(Failure failure)
        : ApplicationException(AString())
        , m_failure(std::move(failure)) {}
    AString getMessage() const override { throw m_failure; }

private:
    Failure m_failure;
};

// Set from inside the native call: from then on this thread's allocations fail.
thread_local bool t_outOfMemory = false;
bool outOfMemory() noexcept {
    return t_outOfMemory;
}
bool insideTheGuard() noexcept {
    return OSKERA_MAINTAIN_STATE::openOnThisThread() > 0;
}

// One way the translation of an application error fails, raised from inside a native call.
struct TranslationFailure {
    const char* name;
    void (*raise)();
};

const TranslationFailure kTranslationFailures[] = {
    {"message unreadable (std::bad_alloc)",
     [] {
         throw UnreadableError<std::bad_alloc>(std::bad_alloc());
     }},
    {"message unreadable (foreign)",
     [] {
         throw UnreadableError<interface_testing::ForeignNativeFailure>(
             interface_testing::ForeignNativeFailure{});
     }},
    {"message copy fails",
     [] {
         AString message("Not copied.");
         Allor::AlloType<Allor::kStringPool>::failAllocation(1);
         throw ApplicationException(std::move(message)); // moved: the copy is getMessage's
     }},
    {"memory exhausted",
     [] {
         AString message("Never translated.");
         t_outOfMemory = true;
         throw ApplicationException(std::move(message));
     }},
};

// Runs the call and returns what it raised, once memory is available again.
template <class Call>
std::exception_ptr raisedDuring(Call&& call) {
    std::exception_ptr raised;
    try {
        call();
    } catch (...) {
        raised = std::current_exception();
    }
    t_outOfMemory = false;
    Allor::AlloType<Allor::kStringPool>::failAllocation(0);
    return raised;
}

// The native-failure handler of the operation raised it, or (memory exhausted in the host
// runtime itself) the runtime raised a host exception of its own; never a native one.
void expectTranslated(const std::exception_ptr& raised, const identity::Operation& row,
                      bool hostOutOfMemoryAllowed) {
    ASSERT_TRUE(raised) << "raised nothing";
    try {
        std::rethrow_exception(raised);
    } catch (const InternalExceptionProxy& internal) {
        EXPECT_EQ(internal.Message(), host::String(kNativeFailureMessage));
        expectIdentity(internal.FunctionId(), {row.file, row.function, row.nativeFailureLine});
    } catch (const ExceptionProxy& other) {
        ADD_FAILURE() << "raised another exception proxy: " << other.Message().ToUtf8();
    } catch (const host::Exception& other) {
        EXPECT_TRUE(hostOutOfMemoryAllowed) << "raised " << other.Message().ToUtf8();
    } catch (...) {
        ADD_FAILURE() << "a native exception left the operation";
    }
}

TEST(TranslationFailure, FailingTranslationInEachNativeCallIsTranslated) {
    const AllocationFailure exhaustion(&outOfMemory);
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        for (std::size_t call = 1; call <= row.nativeCalls.size(); ++call) {
            for (const TranslationFailure& failure : kTranslationFailures) {
                SCOPED_TRACE(describe(operation) + " / call " + std::to_string(call) + " / " +
                             failure.name);
                const ClassCase& cls = classCase(operation.proxyClass);
                const Subject subject(cls);
                const std::int64_t liveBefore =
                    interface_diagnostics::liveInstances(cls.nativeClass);
                const GuardBalance guard;
                std::exception_ptr raised;
                {
                    const std::function<void()> prepared = operation.prepare(subject.get(), -1);
                    const interface_testing::ScopedFailure hook(static_cast<std::int64_t>(call),
                                                                failure.raise);
                    raised = raisedDuring(prepared);
                    EXPECT_TRUE(hook.fired());
                }
                expectTranslated(raised, row, false);
                EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore);
            }
        }
    }
}

TEST(TranslationFailure, HostExceptionFromTheTranslationPassesUnchanged) {
    for (const OperationCase& operation : operationCases()) {
        if (identityOf(operation).nativeCalls.empty()) {
            continue; // the pointer constructors call nothing native
        }
        SCOPED_TRACE(describe(operation));
        const Subject subject(classCase(operation.proxyClass));
        const GuardBalance guard;
        const std::function<void()> prepared = operation.prepare(subject.get(), -1);
        const interface_testing::ScopedFailure hook(1, [] {
            throw UnreadableError<host::InvalidOperationException>(
                host::InvalidOperationException(host::String(u"raised by the host")));
        });
        const std::exception_ptr raised = raisedDuring(prepared);
        try {
            std::rethrow_exception(raised);
        } catch (const host::InvalidOperationException& passed) {
            EXPECT_EQ(passed.Message(), host::String(u"raised by the host"));
        } catch (...) {
            ADD_FAILURE() << "not the host exception";
        }
    }
}

TEST(TranslationFailure, InstanceCheckWithMemoryExhaustedRaisesNoNativeException) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        if (row.instanceCheckLine == 0) {
            continue;
        }
        SCOPED_TRACE(describe(operation));
        const GuardBalance guard;
        std::exception_ptr raised;
        {
            const std::function<void()> prepared = operation.prepare(host::Object(), -1);
            const AllocationFailure exhaustion(&insideTheGuard);
            raised = raisedDuring(prepared);
        }
        // The instance check's own error is right too: the runtime serves short strings from
        // blocks it keeps, so building the error may need nothing from the exhausted heap.
        try {
            std::rethrow_exception(raised);
        } catch (const ArgumentNullExceptionProxy& refused) {
            expectIdentity(refused.FunctionId(), {row.file, row.function, row.instanceCheckLine});
            EXPECT_EQ(refused.ArgumentName(), host::String(operation.proxyClass));
            continue;
        } catch (...) {
        }
        // The runtime may raise its own out-of-memory error, which passes unchanged.
        expectTranslated(raised, row, true);
    }
}

} // namespace
} // namespace proxies_test
