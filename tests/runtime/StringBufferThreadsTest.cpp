// String buffers come from per-thread caches of free blocks: a buffer released on another
// thread than the one that made it, reused there, or cached by a thread that then ends, never
// overlaps a live string.
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/String.h>

namespace {

// Lengths that fall in every cached size class and just beyond the largest one.
constexpr std::size_t kLongest = 140;

std::u16string textOf(std::size_t length, char16_t seed) {
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(u'A' + (seed + i) % 26);
    }
    return text;
}

TEST(StringBuffers, ReleasedOnOtherThreadsAndReusedStayIntact) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::mutex lock;
    std::vector<std::pair<host::String, std::u16string>> handedOver;
    int mismatches = 0;

    auto work = [&](int id) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::pair<host::String, std::u16string>> mine;
            for (std::size_t length = 1; length <= kLongest; length += 3) {
                std::u16string text = textOf(length, static_cast<char16_t>(id + round));
                mine.emplace_back(host::String(text), text);
            }
            std::vector<std::pair<host::String, std::u16string>> theirs;
            {
                const std::lock_guard<std::mutex> held(lock);
                theirs.swap(handedOver);
                for (std::size_t i = 0; i < mine.size(); i += 2) {
                    handedOver.push_back(mine[i]);
                }
            }
            int bad = 0;
            for (const auto& [string, text] : mine) {
                bad += string.View() != text ? 1 : 0;
            }
            for (const auto& [string, text] : theirs) {
                bad += string.View() != text ? 1 : 0;
            }
            const std::lock_guard<std::mutex> held(lock);
            mismatches += bad;
        } // the strings of this round are released here, others' included
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) {
        threads.emplace_back(work, id);
    }
    for (std::thread& thread : threads) {
        thread.join(); // each ends with blocks in its cache
    }
    for (const auto& [string, text] : handedOver) {
        mismatches += string.View() != text ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
