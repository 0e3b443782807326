// Memory running out inside the host runtime: every allocation of a few operations fails in
// turn, and the caller sees the host's OutOfMemoryException (one instance, raised without
// allocating), never a raw std::bad_alloc or std::terminate.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

#include "support/AllocationCounter.h"

namespace {

using namespace host::literals;

bool alwaysExhausted() noexcept {
    return true;
}

struct Operation {
    const char* name;
    std::function<void()> run; // an operation's own expected exceptions are caught inside
};

// A handle type that no other test asks the type object of.
struct Unasked {};

const Operation kOperations[] = {
    {"gcnew a box too large for the object caches",
     [] {
         // Small objects come from the runtime's caches, which a warm thread serves without
         // the heap; a large one always asks the heap.
         host::GC::KeepAlive(host::ToObject(std::array<std::int64_t, 64>{}));
     }},
    {"list grown past its capacity and walked",
     [] {
         const auto list = host::gcnew<host::List<host::String>>(1);
         for (int i = 0; i < 3; ++i) {
             list.Add(u"item"_hs);
         }
         for (const host::String& item : list) {
             EXPECT_EQ(item, u"item"_hs);
         }
     }},
    {"string from UTF-16",
     [] {
         EXPECT_EQ(host::String(u"some text").Length(), 9);
     }},
    {"string from UTF-8",
     [] {
         EXPECT_EQ(host::String::FromUtf8("h\xC3\xA9llo, a longer text").Length(), 20);
     }},
    {"concatenation",
     [] {
         EXPECT_EQ((u"ab"_hs + u"cd"_hs).Length(), 4);
     }},
    {"to UTF-8",
     [] {
         // Longer than any small-string buffer, so the UTF-8 text needs the heap too.
         EXPECT_EQ(host::String(u"a text of some length").ToUtf8(), "a text of some length");
     }},
    {"string builder",
     [] {
         const host::String built = host::StringBuilder()
                                        .Append(u"n=")
                                        .AppendNumber(-42)
                                        .AppendUtf8(", and that is all there is")
                                        .ToString();
         EXPECT_EQ(built, u"n=-42, and that is all there is"_hs);
     }},
    {"invalid cast and its message",
     [] {
         const host::Object box = host::ToObject(7);
         try {
             static_cast<void>(box.as<host::List<int>>());
             ADD_FAILURE() << "no InvalidCastException";
         } catch (const host::InvalidCastException& error) {
             EXPECT_GT(error.Message().Length(), 0);
         }
     }},
    {"index out of range and its message",
     [] {
         const auto list = host::gcnew<host::List<int>>(0);
         try {
             static_cast<void>(list[3]);
             ADD_FAILURE() << "no ArgumentOutOfRangeException";
         } catch (const host::ArgumentOutOfRangeException& error) {
             EXPECT_GT(error.Message().Length(), 0);
         }
     }},
    {"type object",
     [] {
         EXPECT_GT(host::TypeOf<host::Box<Unasked>>().Name().Length(), 0);
     }},
};

TEST(OutOfMemory, EveryFailingAllocationIsReportedAsTheHostsException) {
    const host::OutOfMemoryException* instance = nullptr;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        int failures = 0;
        for (std::int64_t succeeding = 0;; ++succeeding) {
            SCOPED_TRACE("allocations that succeed: " + std::to_string(succeeding));
            bool finished = false;
            bool exhausted = false;
            const char* unexpected = ""; // nothing here may allocate
            {
                const AllocationCountdown countdown(succeeding);
                try {
                    operation.run();
                    finished = true;
                } catch (const host::OutOfMemoryException& error) {
                    if (instance == nullptr) {
                        instance = &error;
                    }
                    EXPECT_EQ(&error, instance) << "one instance, raised again";
                    exhausted = true;
                } catch (const std::bad_alloc&) {
                    unexpected = "std::bad_alloc";
                } catch (const host::Exception&) {
                    unexpected = "another host exception";
                } catch (...) {
                    unexpected = "another exception";
                }
                exhausted = exhausted || countdown.left() == 0;
            }
            ASSERT_STREQ(unexpected, "");
            if (finished && !exhausted) {
                break; // the operation needed fewer allocations than were left
            }
            failures += finished ? 0 : 1;
            ASSERT_LT(succeeding, 1000) << "the operation never finishes";
        }
        EXPECT_GT(failures, 0) << "the operation allocates nothing: drop it from the table";
    }
    ASSERT_NE(instance, nullptr);
    EXPECT_GT(instance->Message().Length(), 0);
}

// With no memory at all, what() of the one instance still gives its message, also from a copy;
// another exception's what() gives a fixed text instead, and its message once memory is back.
TEST(OutOfMemory, WhatNeedsNoMemoryForTheOneInstance) {
    const host::ArgumentOutOfRangeException other(u"Index: 3, count: 3."_hs);
    const char* instanceWhat = nullptr;
    const char* copyWhat = nullptr;
    const char* otherWhat = nullptr;
    {
        const AllocationFailure failure(&alwaysExhausted);
        try {
            host::detail::throwOutOfMemory();
        } catch (const std::exception& error) {
            instanceWhat = error.what();
        }
        try {
            host::detail::throwOutOfMemory();
        } catch (const host::OutOfMemoryException& error) {
            const host::OutOfMemoryException copy = error;
            copyWhat = copy.what();
        }
        otherWhat = other.what();
    }
    EXPECT_STREQ(instanceWhat,
                 "Insufficient memory to continue: the host runtime could not allocate.");
    EXPECT_EQ(copyWhat, instanceWhat) << "the copy shares the text made in advance";
    EXPECT_STREQ(otherWhat, host::detail::kUnconvertedMessage);
    EXPECT_STREQ(other.what(), "Index: 3, count: 3.");
}

// Memory exhausted before the finaliser thread has started: the first drop cannot start it,
// so the object is finalised on the releasing thread, and the next drop tries again.
class Noisy : public host::implementation::Object {
protected:
    void Finalize() override {
        std::fprintf(stderr, "finalised on the %s thread\n",
                     host::GC::IsFinalizerThread() ? "finaliser" : "releasing");
    }
};

[[noreturn]] void dropWithMemoryExhaustedThenAgain() {
    host::Handle<Noisy> noisy = host::gcnew<host::Handle<Noisy>>();
    {
        const AllocationFailure failure(&alwaysExhausted);
        noisy = nullptr; // the last reference goes while no allocation succeeds
    }
    static_cast<void>(host::gcnew<host::Handle<Noisy>>());
    host::GC::WaitForPendingFinalizers();
    std::exit(0);
}

TEST(OutOfMemoryDeathTest, FirstDropWithMemoryExhaustedIsFinalisedWhereReleased) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no finaliser thread yet
    EXPECT_EXIT(dropWithMemoryExhaustedThenAgain(), testing::ExitedWithCode(0),
                "^finalised on the releasing thread\nfinalised on the finaliser thread\n$");
}

// Blocks that the finaliser thread frees go back to the thread that keeps making objects
// (through the depot), instead of that thread asking the heap for new ones while the
// finaliser's cache grows.
class Finalised : public host::implementation::Object {
protected:
    void Finalize() override {}
};

TEST(ObjectMemory, FinalisedObjectsBlocksAreReused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every object comes from the heap";
#endif
    constexpr int kObjects = 20'000;
    std::vector<host::Handle<Finalised>> live;
    live.reserve(kObjects);
    auto round = [&] {
        for (int i = 0; i < kObjects; ++i) {
            live.push_back(host::gcnew<host::Handle<Finalised>>());
        }
        live.clear();
        host::GC::WaitForPendingFinalizers();
    };
    round(); // the blocks come from the heap once
    const AllocationCounter counter;
    round();
    EXPECT_LT(counter.countOnAllThreads(), kObjects / 10);
}

} // namespace
