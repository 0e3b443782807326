// The per-thread stack that keeps what envelopes caught until they raise. Translations nest
// (an object that a closing scope ends may run another failing envelope before the outer one
// raises); each raise must get its own translation back, also past the inline entries and
// when memory runs out for the entries beyond them.
#include "foundation/interfaceapi/source/CaughtFailure.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/Exception.h>

#include "support/AllocationCounter.h"

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using namespace host::literals;

constexpr detail::OperationSite kSite{u"unit"_hs, u"Nested::Operation"_hs, u"NestedProxy"_hs};

// Bit n set: the translation at level n finds no memory.
thread_local std::uint32_t t_noMemoryAt = 0;
thread_local std::int32_t t_translating = 0;

// In a catch clause: the line of the translation being handled, or -1 for the host's
// OutOfMemoryException.
std::int32_t raisedLine() {
    try {
        throw;
    } catch (const InternalExceptionProxy& error) {
        return error.FunctionId().Line();
    } catch (const host::OutOfMemoryException&) {
        return -1;
    }
}

// Level `level` translates a native failure reported at line `level`, runs the next level
// (which fails and raises in turn) before raising its own, and records what that raised.
void failAt(std::int32_t level, std::int32_t depth, std::vector<std::int32_t>& raised) {
    try {
        throw std::runtime_error("native");
    } catch (...) {
        const AllocationFailure noMemory(
            []() noexcept { return ((t_noMemoryAt >> t_translating) & 1U) != 0; });
        t_translating = level;
        detail::translateCaughtAt(kSite, level);
        t_translating = 0;
    }
    if (level < depth) {
        try {
            failAt(level + 1, depth, raised);
        } catch (...) {
            raised.push_back(raisedLine());
        }
    }
    detail::raiseCaught();
}

struct Nesting {
    std::int32_t depth;
    std::uint32_t noMemoryAt;
    std::vector<std::int32_t> raised; // innermost first
};

TEST(CaughtFailure, EveryRaiseGetsItsOwnTranslationInReverseOrder) {
    const Nesting cases[] = {
        {1, 0, {1}},
        {4, 0, {4, 3, 2, 1}},                             // the inline entries
        {12, 0, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}, // and spilled ones
        // Memory gone from level 6 on: those are lost and raise OutOfMemoryException.
        {8, 0b111000000, {-1, -1, -1, 5, 4, 3, 2, 1}},
        // Lost between spilled ones: each raise still finds its own.
        {8, 0b001000000, {8, 7, -1, 5, 4, 3, 2, 1}},
        // The inline entries need no memory.
        {3, 0b1110, {3, 2, 1}},
    };
    for (const Nesting& nesting : cases) {
        t_noMemoryAt = nesting.noMemoryAt;
        std::vector<std::int32_t> raised;
        try {
            failAt(1, nesting.depth, raised);
        } catch (...) {
            raised.push_back(raisedLine());
        }
        t_noMemoryAt = 0;
        EXPECT_EQ(raised, nesting.raised)
            << "depth " << nesting.depth << ", no memory at " << nesting.noMemoryAt;
    }
}

} // namespace
