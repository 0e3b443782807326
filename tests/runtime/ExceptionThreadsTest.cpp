// what() asked of one exception by several threads at once, as a std::exception_ptr allows.
#include <cstddef>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

namespace {

// In each of 20 rounds eight threads rethrow a new exception whose text has not been asked for, so
// first calls of what() may overlap. Each thread writes its own slot, so the vector needs no lock.
// The jthreads join when the inner block ends, before the slots are read.
TEST(ExceptionThreads, ConcurrentWhatGivesEveryThreadTheOneText) {
    constexpr std::size_t kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        const std::exception_ptr shared = std::make_exception_ptr(
            host::InvalidOperationException(host::String(u"shared \u00E9")));
        std::vector<const char*> seen(kThreads, nullptr);
        {
            std::vector<std::jthread> threads;
            for (std::size_t i = 0; i < kThreads; ++i) {
                threads.emplace_back([&shared, &seen, i] {
                    try {
                        std::rethrow_exception(shared);
                    } catch (const std::exception& error) {
                        seen[i] = error.what();
                    }
                });
            }
        }
        for (const char* text : seen) {
            // Pointers are compared, not characters: an equal text at another address would fail.
            EXPECT_EQ(text, seen[0]) << "one conversion is kept";
        }
        EXPECT_EQ(std::string(seen[0]), "shared \xC3\xA9");
    }
}

} // namespace
