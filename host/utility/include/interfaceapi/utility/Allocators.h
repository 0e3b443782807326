// Raw storage pools of the native libraries and the node allocator for ordered maps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>

namespace Allor {

// Pool numbers in use. Each pool is a separate source of storage with its own test hook.
inline constexpr int kArrayPool = 0;    // element blocks of Arr<T>
inline constexpr int kRegistryPool = 1; // the object runtime map and its nodes
inline constexpr int kStringPool = 2;   // AString units
inline constexpr int kLinkPool = 3;     // ProxyLink cells

// Storage of pool N, aligned to __STDCPP_DEFAULT_NEW_ALIGNMENT__ (16 here).
// Instantiated (and exported) for the pools above only.
template <int N>
struct AlloType {
    // Returns `size` bytes (at least one byte for size 0). Throws std::bad_alloc on failure.
    static void* allocate(std::size_t size);
    // Gives back storage from allocate; `size` is the size that was asked for. Null is ignored.
    static void deallocate(void* p, std::size_t size) noexcept;

    // Test hook: the `nth` next allocation from this pool (1 = the very next one) throws
    // std::bad_alloc, once. 0 disarms the hook.
    static void failAllocation(int nth = 1) noexcept;
    // Allocations made from this pool so far and blocks currently outstanding.
    static std::uint64_t allocationCount() noexcept;
    static std::int64_t liveBlocks() noexcept;
};

extern template struct AlloType<kArrayPool>;
extern template struct AlloType<kRegistryPool>;
extern template struct AlloType<kStringPool>;
extern template struct AlloType<kLinkPool>;

} // namespace Allor

// Standard allocator for node-based containers (std::map, std::set, std::list) that draws
// its nodes from the registry pool, Allor::AlloType<1>. Stateless: all instances are equal.
template <class T>
class TreeNodeAllocator {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    template <class U>
    struct rebind {
        using other = TreeNodeAllocator<U>;
    };

    constexpr TreeNodeAllocator() noexcept = default;
    template <class U>
    constexpr TreeNodeAllocator(const TreeNodeAllocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "the registry pool aligns to the default new alignment only");
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(Allor::AlloType<Allor::kRegistryPool>::allocate(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        Allor::AlloType<Allor::kRegistryPool>::deallocate(p, n * sizeof(T));
    }

    template <class U>
    friend constexpr bool operator==(const TreeNodeAllocator&,
                                     const TreeNodeAllocator<U>&) noexcept {
        return true;
    }
};
