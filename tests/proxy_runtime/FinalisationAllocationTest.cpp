// Finalising a proxy into the hospice allocates nothing on the finaliser thread.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <db/OskeraApplication.h>
#include <gtest/gtest.h>
#include <host/GC.h>
#include <interfaceapi/InterfaceAPI.h>
#include <new>
#include <thread>
#include <vector>

namespace {

// Global allocations made off the test's own thread while counting is on.
std::atomic<bool> counting{false};
std::atomic<long> allocationsOffTestThread{0};
std::thread::id testThread;

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed) && std::this_thread::get_id() != testThread) {
        allocationsOffTestThread.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// Out of line, so the compiler does not pair an inlined free() with a new-expression.
[[gnu::noinline]] void release(void* p) noexcept {
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
// The nothrow forms too (a weak reference allocates its link with one), so that what is
// allocated here is freed by the same allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

namespace {

using Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy;

TEST(FinalisationAllocation, FinalisingIntoTheHospiceAllocatesNothing) {
    constexpr int kProxies = 32;
    OskeraApplication application(kProxies + 1);
    static_cast<void>(host::gcnew<ExportFontKeyProxy>()); // the finaliser thread is running
    host::GC::WaitForPendingFinalizers();
    std::vector<ExportFontKeyProxy> proxies;
    for (int i = 0; i < kProxies; ++i) {
        proxies.push_back(host::gcnew<ExportFontKeyProxy>());
    }

    testThread = std::this_thread::get_id();
    counting = true;
    proxies.clear();
    host::GC::WaitForPendingFinalizers();
    counting = false;

    EXPECT_EQ(allocationsOffTestThread.load(), 0);
    EXPECT_EQ(application.getDiscardedObjectsHospice().count(), kProxies + 1);
}

} // namespace
