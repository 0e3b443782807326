// Memory running out during proxy operations: each allocation of a few operations fails in
// turn. The host runtime's own failures reach the caller as host::OutOfMemoryException,
// passed through by the envelope; the native side's become InternalExceptionProxy. Never a
// raw std::bad_alloc, never std::terminate.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/GC.h>

#include "support/AllocationCounter.h"

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using namespace host::literals;

struct Operation {
    const char* name;
    bool runtimeAllocates; // makes host objects or strings, not only native ones
    std::function<void(const ExportFontKeyProxy& key)> run;
};

const Operation kOperations[] = {
    {"key constructed from a string", true,
     [](const ExportFontKeyProxy&) {
         static_cast<void>(host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")));
     }},
    {"string property read", true,
     [](const ExportFontKeyProxy& key) {
         EXPECT_GT(key.OriginalFontName().Length(), 30);
     }},
    {"string property written", false,
     [](const ExportFontKeyProxy& key) {
         key.OriginalFontName(u"Another font name, also long enough"_hs);
     }},
    {"table filled and its keys listed", true,
     [](const ExportFontKeyProxy&) {
         const auto table = host::gcnew<ExportFontTableProxy>();
         table.Add(host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")),
                   host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica")));
         EXPECT_EQ(table.GetKeys().Count(), 1);
     }},
};

TEST(OutOfMemoryThroughProxies, EachFailingAllocationReachesTheCallerAsAHostException) {
    // Dropped proxies end their native objects at once: the hospice has no room.
    OskeraApplication application(0);
    // Longer than the runtime's cached small blocks (256 bytes), so that reading it always
    // asks the heap for its buffer.
    const ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(
        host::String(std::u16string(140, u'F') + u" a font name longer than any small buffer"));
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        int hostOutOfMemory = 0;
        for (std::int64_t succeeding = 0;; ++succeeding) {
            SCOPED_TRACE("allocations that succeed: " + std::to_string(succeeding));
            bool finished = false;
            const char* unexpected = ""; // nothing here may allocate
            std::int64_t left = 0;
            {
                const AllocationCountdown countdown(succeeding);
                try {
                    operation.run(key);
                    finished = true;
                } catch (const host::OutOfMemoryException&) {
                    ++hostOutOfMemory;
                } catch (const InternalExceptionProxy&) {
                    // a native allocation failed: translated by the envelope
                } catch (const std::bad_alloc&) {
                    unexpected = "std::bad_alloc";
                } catch (const host::Exception&) {
                    unexpected = "another host exception";
                } catch (...) {
                    unexpected = "another exception";
                }
                left = countdown.left();
            }
            host::GC::WaitForPendingFinalizers();
            ASSERT_STREQ(unexpected, "");
            if (finished && left > 0) {
                break;
            }
            ASSERT_LT(succeeding, 1000) << "the operation never finishes";
        }
        EXPECT_EQ(hostOutOfMemory > 0, operation.runtimeAllocates);
    }
}

} // namespace
