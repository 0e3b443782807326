// ArrImpl: storage blocks of the native arrays and the type-erased element bookkeeping.
#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include <interfaceapi/utility/Allocators.h>
#include <interfaceapi/utility/ArrImpl.h>
#include <interfaceapi/utility/Debug.h>

// Manages arrays that are a single pointer to their first element, with a Header in front holding
// count, capacity, element size and flags. Element types are unknown here: callers pass functions
// that construct, copy, relocate and destruct, and this code decides which slots they work on and
// keeps the count in step. Growth allocates a new heap block, relocates the elements into it and
// then releases the old one. Fixed storage lent by a caller works the same way, but is never given
// back to the pool.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16,
              "array blocks rely on the heap aligning to 16 bytes");

namespace {

using ArrayPool = Allor::AlloType<Allor::kArrayPool>;
using Header = ArrImpl::Header;

// Counts and capacities are stored as int32, so larger 64-bit results are refused or clamped to
// this before narrowing.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// `storage` must not be null: an array without storage has no header.
Header* headerOf(void* storage) noexcept {
    return static_cast<Header*>(
        static_cast<void*>(static_cast<std::byte*>(storage) - ArrImpl::kHeaderSize));
}

// Computes an address only, so an index one past the last element is fine.
std::byte* slot(void* storage, int64_t index, std::size_t elementSize) noexcept {
    return static_cast<std::byte*>(storage) + static_cast<std::size_t>(index) * elementSize;
}

std::size_t blockSize(int32_t capacity, std::size_t elementSize) noexcept {
    return ArrImpl::kHeaderSize + static_cast<std::size_t>(capacity) * elementSize;
}

// The header keeps the element size in 32 bits; a larger one would be cut off there.
void checkElementSize(std::size_t elementSize) noexcept {
    dbgAssert(elementSize > 0 && elementSize <= std::numeric_limits<uint32_t>::max(),
              "array element size must be positive and fit 32 bits");
}

// The element size of existing storage must be the one the caller passes.
void checkSameElementSize(const void* storage, std::size_t elementSize) noexcept {
    dbgAssert(storage == nullptr || ArrImpl::header(storage)->elementSize == elementSize,
              "array used with an element size other than its own");
}

// Heap storage for `capacity` elements, holding none yet. Throws std::bad_alloc.
void* allocateStorage(int32_t capacity, std::size_t elementSize) {
    void* block = ArrayPool::allocate(blockSize(capacity, elementSize));
    // The zero flags mark the block as heap storage, which lets releaseStorage return it to the
    // pool.
    new (block) Header{0, capacity, static_cast<uint32_t>(elementSize), 0};
    return static_cast<std::byte*>(block) + ArrImpl::kHeaderSize;
}

// Gives heap storage back; fixed storage stays with its owner.
void releaseStorage(void* storage) noexcept {
    Header* h = headerOf(storage);
    if ((h->flags & ArrImpl::kFixedStorage) == 0) {
        // The size is worked out again from the header, so it equals the one allocated. No element
        // is destructed here; callers must have destructed or relocated them all.
        ArrayPool::deallocate(h, blockSize(h->capacity, h->elementSize));
    }
}

} // namespace

void ArrBase::swapStorage(ArrBase& other) noexcept {
    // Only pointers are swapped. Fixed storage is a buffer lent to one array, and the other array
    // could outlive it.
    dbgAssert(ArrImpl::relocatable(m_data) && ArrImpl::relocatable(other.m_data),
              "array storage that is not relocatable cannot change hands");
    std::swap(m_data, other.m_data);
}

// Without storage the result is null, as is the array's own pointer, so the two form an empty
// range.
void* ArrImpl::end(const void* storage) noexcept {
    if (storage == nullptr) {
        return nullptr;
    }
    const Header* h = header(storage);
    return slot(const_cast<void*>(storage), h->count, h->elementSize);
}

bool ArrImpl::relocatable(const void* storage) noexcept {
    return storage == nullptr || (header(storage)->flags & kFixedStorage) == 0;
}

void ArrImpl::reserve(ArrBase& arr, ArrRelocateFn relocate, int32_t count, std::size_t elementSize,
                      int32_t extension) {
    dbgAssert(count >= 0 && extension >= 0, "array reserve with a negative count");
    checkElementSize(elementSize);
    checkSameElementSize(arr.m_data, elementSize);
    if (count <= capacity(arr.m_data)) {
        return;
    }
    dbgAssert(relocate != nullptr, "array reserve needs a relocate operation");
    // Allocating comes first, so a failure leaves the array as it was. The block gets exactly
    // `count` slots, without slack.
    void* fresh = allocateStorage(count, elementSize);
    if (void* old = arr.m_data) {
        const int32_t n = headerOf(old)->count;
        relocate(fresh, old, static_cast<uint64_t>(n), false);
        // allocateStorage wrote a count of zero, so the number of relocated elements has to be set
        // by hand.
        headerOf(fresh)->count = n;
        releaseStorage(old);
    }
    arr.m_data = fresh;
}

// Inserts `count` copies of the one `element`, or constructs new elements when it is null. A
// position of -1 appends.
void ArrImpl::insert(ArrBase& arr, ArrConstructFn construct, ArrCopyConstructFn copyConstruct,
                     ArrRelocateFn relocate, const void* element, int32_t position, int32_t count,
                     std::size_t elementSize, int32_t extension) {
    checkElementSize(elementSize);
    checkSameElementSize(arr.m_data, elementSize);
    dbgAssert(count >= 0 && extension >= 0, "array insert with a negative count");
    dbgAssert(element != nullptr ? copyConstruct != nullptr : construct != nullptr,
              "array insert needs the operation that makes its elements");
    dbgAssert(relocate != nullptr, "array insert needs a relocate operation");
    // Qualified because the parameter `count` hides the function of that name.
    const int32_t n = ArrImpl::count(arr.m_data);
    if (position == -1) {
        position = n;
    }
    dbgAssert(position >= 0 && position <= n, "array insert position out of range");
    if (count == 0) {
        return;
    }
    // Added in 64 bits: 2,000,000,000 + 200,000,000 would overflow int32. The check comes before
    // any change to the array.
    const int64_t needed = int64_t{n} + count;
    if (needed > kMaxCount) {
        throw std::bad_alloc();
    }
    const int64_t tail = n - position;
    const std::size_t gapBytes = static_cast<std::size_t>(count) * elementSize;

    // Where `element` will be once the gap is open, if it lies inside the array.
    auto* source = static_cast<const std::byte*>(element);
    // Example with 8-byte elements, n = 5, position = 2 and count = 3: a source at slot 3 has
    // offset 24, lies past the split and gets 24 gap bytes more, so it is read from slot 6. A
    // source before the split keeps its offset.
    auto translate = [&](void* oldStorage, void* newStorage) {
        auto* first = static_cast<const std::byte*>(oldStorage);
        auto* split = slot(oldStorage, position, elementSize);
        auto* last = slot(oldStorage, n, elementSize);
        // std::less gives a total order even for pointers into unrelated objects, which the
        // built-in < does not promise.
        std::less<const std::byte*> before;
        if (source != nullptr && !before(source, first) && before(source, last)) {
            const auto offset = static_cast<std::size_t>(source - first);
            source = static_cast<const std::byte*>(newStorage) + offset +
                     (before(source, split) ? 0 : gapBytes);
        }
    };

    // Open a gap of `count` slots at `position`, growing the storage when it is full.
    void* storage = arr.m_data;
    if (needed <= capacity(storage)) {
        translate(storage, storage);
        // Source and target overlap when the tail is longer than the gap, so `relocate` has to
        // cope with overlapping ranges.
        relocate(slot(storage, position + count, elementSize), slot(storage, position, elementSize),
                 static_cast<uint64_t>(tail), false);
    } else {
        // Grows by half the old capacity or by `extension`, whichever is more: a full array of 8
        // taking one more element gets 9 + 4 = 13 slots.
        const int64_t grown = needed + std::max<int64_t>(extension, capacity(storage) / 2);
        void* fresh =
            allocateStorage(static_cast<int32_t>(std::min<int64_t>(grown, kMaxCount)), elementSize);
        if (storage != nullptr) {
            translate(storage, fresh);
            // The front keeps its slots and the tail lands `count` slots further on, so the gap is
            // already open in the new block.
            relocate(fresh, storage, static_cast<uint64_t>(position), false);
            relocate(slot(fresh, position + count, elementSize),
                     slot(storage, position, elementSize), static_cast<uint64_t>(tail), false);
            releaseStorage(storage);
        }
        storage = fresh;
        // Stored before the gap is filled: the old block is gone, and the array must own the new
        // one if making an element throws.
        arr.m_data = fresh;
    }
    Header* h = headerOf(storage);

    // Fill the gap; if making an element fails, close what is left of the gap so the array
    // holds exactly the elements that exist.
    int32_t made = 0;
    try {
        // Elements are made one per call so that `made` is exact when one of them throws.
        for (; made < count; ++made) {
            std::byte* target = slot(storage, position + made, elementSize);
            if (source != nullptr) {
                copyConstruct(target, source, 1);
            } else {
                construct(target, 1);
            }
        }
    } catch (...) {
        // With n = 5, position = 2, count = 3 and a failure on the second element, made is 1: the
        // tail of 3 moves from slot 5 to slot 3 and the count becomes 6. Any larger block is kept.
        relocate(slot(storage, position + made, elementSize),
                 slot(storage, position + count, elementSize), static_cast<uint64_t>(tail), false);
        h->count = n + made;
        throw;
    }
    h->count = static_cast<int32_t>(needed);
}

void ArrImpl::erase(ArrBase& arr, ArrDestructFn destruct, ArrRelocateFn relocate, int32_t position,
                    int32_t count) noexcept {
    const int32_t n = ArrImpl::count(arr.m_data);
    dbgAssert(position >= 0 && count >= 0 && int64_t{position} + count <= n,
              "array erase range out of range");
    // Returning here also covers an array without storage, which has no header to read.
    if (count == 0) {
        return;
    }
    Header* h = headerOf(arr.m_data);
    const std::size_t elementSize = h->elementSize;
    // The erased elements end first, since the tail is then relocated onto their slots. Erasing 2
    // at position 1 of 5 moves two elements from slot 3 to slot 1 and leaves a count of 3.
    destruct(static_cast<uint64_t>(count), slot(arr.m_data, position, elementSize));
    relocate(slot(arr.m_data, position, elementSize),
             slot(arr.m_data, position + count, elementSize),
             static_cast<uint64_t>(n - position - count), false);
    h->count = n - count;
}

void ArrImpl::destroy(ArrBase& arr, ArrDestructFn destruct) noexcept {
    // The array is detached before the destructors run, so it already has no storage then, and a
    // second destroy does nothing.
    void* storage = std::exchange(arr.m_data, nullptr);
    if (storage == nullptr) {
        return;
    }
    const int32_t n = headerOf(storage)->count;
    if (n > 0) {
        dbgAssert(destruct != nullptr, "array destroy needs a destruct operation");
        destruct(static_cast<uint64_t>(n), storage);
    }
    releaseStorage(storage);
}

// The buffer stays the caller's and must outlast its use by the array. An array that outgrows it
// moves to a heap block.
void ArrImpl::useFixedStorage(ArrBase& arr, void* buffer, std::size_t bufferSize,
                              std::size_t elementSize) noexcept {
    checkElementSize(elementSize);
    dbgAssert(arr.m_data == nullptr, "fixed storage given to an array that has storage");
    dbgAssert(buffer != nullptr && reinterpret_cast<std::uintptr_t>(buffer) % 16 == 0 &&
                  bufferSize >= kHeaderSize,
              "fixed array storage must be 16-byte aligned and hold the header");
    // Rounds down: 100 bytes after the header hold 8 elements of 12 bytes, and 4 bytes stay
    // unused.
    const std::size_t slots = (bufferSize - kHeaderSize) / elementSize;
    const auto capacity = static_cast<int32_t>(std::min<std::size_t>(slots, kMaxCount));
    new (buffer) Header{0, capacity, static_cast<uint32_t>(elementSize), kFixedStorage};
    arr.m_data = static_cast<std::byte*>(buffer) + kHeaderSize;
}
