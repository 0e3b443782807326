// Racing disposals: eight threads dispose the same proxies at once, while the proxies are
// also dropped to the finaliser. Every native object is destroyed exactly once.
#include <barrier>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>

#include "NativeCensus.h"

namespace reliability {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

constexpr int kThreads = 8;
constexpr int kRounds = 300;

TEST(RacingDisposal, EightThreadsDisposeOneProxyOnce) {
    ASSERT_EQ(NativeCensus::take().total(), 0);
    {
        const OskeraApplication application(64);
        ExportFontKeyProxy key = nullptr;
        ExportLayerInfoProxy info = nullptr;
        // Each round: one thread makes the proxies, all dispose them together, then one drops
        // the handles so the finaliser meets proxies that are already empty.
        std::barrier made(kThreads, [&]() noexcept {
            key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
            info = host::gcnew<ExportLayerInfoProxy>();
        });
        std::barrier disposed(kThreads, [&]() noexcept {
            key = nullptr;
            info = nullptr;
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < kRounds; ++round) {
                    made.arrive_and_wait();
                    key.Dispose();
                    info.Dispose();
                    disposed.arrive_and_wait();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        settle();
    }
    EXPECT_EQ(NativeCensus::take().total(), 0) << NativeCensus::take().nonZero();
}

} // namespace
} // namespace reliability
