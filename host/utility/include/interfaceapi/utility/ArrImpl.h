// ArrImpl: the type-erased functions behind Arr<T>, and the storage layout they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include <interfaceapi/utility/ArrOperations.h>

// The one pointer of an array: the address of the first element, or null when the array has
// no storage. Arr<T> and ArrReturn<T> derive from it so that ArrImpl can work on either.
class ArrBase {
public:
    void* storage() const noexcept { return m_data; }

protected:
    ArrBase() noexcept = default;
    ~ArrBase() = default;
    ArrBase(const ArrBase&) = delete;
    ArrBase& operator=(const ArrBase&) = delete;

    // Exchanges the storage of two arrays; both storages must be relocatable.
    void swapStorage(ArrBase& other) noexcept;

private:
    friend struct ArrImpl;
    void* m_data = nullptr;
};

// Array storage is one block: a 16-byte Header, then the elements, 16-byte aligned. The
// 32-bit element count therefore sits exactly 16 bytes before the first element.
struct ArrImpl {
    struct Header {
        int32_t count;
        int32_t capacity;
        uint32_t elementSize;
        uint32_t flags;
    };
    static_assert(sizeof(Header) == 16);
    static constexpr std::size_t kHeaderSize = sizeof(Header);
    static constexpr uint32_t kFixedStorage = 1; // flags: storage not from the heap

    static const Header* header(const void* storage) noexcept {
        return static_cast<const Header*>(
            static_cast<const void*>(static_cast<const std::byte*>(storage) - kHeaderSize));
    }
    // Element count of the storage; 0 for null storage.
    static int32_t count(const void* storage) noexcept {
        return storage != nullptr ? header(storage)->count : 0;
    }
    static int32_t capacity(const void* storage) noexcept {
        return storage != nullptr ? header(storage)->capacity : 0;
    }

    // Address just past the last element; null for null storage.
    static void* end(const void* storage) noexcept;
    // Whether the storage may be handed to another array: true for null and heap storage,
    // false for fixed storage.
    static bool relocatable(const void* storage) noexcept;

    // Makes room for `count` elements in all (exactly that many when the array grows here);
    // elements already present are moved with `relocate`. `extension` is the growth step of
    // insert and is not used here. Throws std::bad_alloc; the array is then unchanged.
    static void reserve(ArrBase& arr, ArrRelocateFn relocate, int32_t count,
                        std::size_t elementSize, int32_t extension);

    // Inserts `count` new elements before `position` (-1 = at the end), each copied from
    // `element` with `copyConstruct`, or, when `element` is null, made by `construct`.
    // `element` may point into the array. When the array grows, it gets room for at least
    // `extension` (and half its capacity) more elements than it needs.
    // If making an element throws, the elements made before it stay, the array stays
    // consistent (its count covers exactly the elements that exist) and the exception
    // passes on. Throws std::bad_alloc when storage runs out; the array is then unchanged.
    static void insert(ArrBase& arr, ArrConstructFn construct, ArrCopyConstructFn copyConstruct,
                       ArrRelocateFn relocate, const void* element, int32_t position, int32_t count,
                       std::size_t elementSize, int32_t extension);

    // Destroys `count` elements from `position` and closes the gap.
    static void erase(ArrBase& arr, ArrDestructFn destruct, ArrRelocateFn relocate,
                      int32_t position, int32_t count) noexcept;

    // Runs `destruct` over all elements, first to last, releases heap storage and leaves the
    // array without storage.
    static void destroy(ArrBase& arr, ArrDestructFn destruct) noexcept;

    // Makes `arr` (which must have no storage) use `buffer`, `bufferSize` bytes aligned to 16,
    // as fixed storage for (bufferSize - 16) / elementSize elements. Such storage is not
    // relocatable; growing past it moves the elements to the heap; destroy leaves the buffer.
    static void useFixedStorage(ArrBase& arr, void* buffer, std::size_t bufferSize,
                                std::size_t elementSize) noexcept;
};
