// Type-erased element operations that Arr<T> hands to ArrImpl: construct, copy, move, destroy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// Signatures of the element operations. Addresses point at element slots; counts are
// element counts.
using ArrConstructFn = void (*)(void* dst, uint64_t count);
using ArrCopyConstructFn = void (*)(void* dst, const void* src, uint64_t count);
using ArrRelocateFn = void (*)(void* dst, const void* src, uint64_t count, bool flag);
using ArrDestructFn = void (*)(uint64_t count, void* first);

// True when T declares its own placement allocation function, operator new(size_t, void*).
// Native export classes do, together with the matching placement delete.
template <class T>
concept HasClassPlacementNew = requires(void* slot) {
    T::operator new(sizeof(T), slot);
};

// Runs T's destructor on `count` consecutive elements, first to last. Releases no storage.
template <class T>
struct DestructOper {
    static void FN(uint64_t count, void* first) noexcept {
        T* p = static_cast<T*>(first);
        for (uint64_t i = 0; i < count; ++i) {
            p[i].~T();
        }
    }
};

// Default-constructs `count` elements, first to last, through T's placement new when it has
// one. When a constructor throws, the slot's placement delete runs (the new-expression does
// that), the elements made before stay, and the exception passes on.
template <class T>
struct ConstructOper {
    static void FN(void* dst, uint64_t count) {
        T* p = static_cast<T*>(dst);
        for (uint64_t i = 0; i < count; ++i) {
            if constexpr (HasClassPlacementNew<T>) {
                new (p + i) T();
            } else {
                ::new (static_cast<void*>(p + i)) T();
            }
        }
    }
};

// Copy-constructs `count` elements from `src` into `dst`, first to last, through T's
// placement new when it has one (otherwise the global one). When a copy constructor throws,
// the matching placement delete runs for that slot, the copies made before stay, and the
// exception passes on.
template <class T>
struct CopyConstructOper {
    static void FN(void* dst, const void* src, uint64_t count) {
        T* d = static_cast<T*>(dst);
        const T* s = static_cast<const T*>(src);
        for (uint64_t i = 0; i < count; ++i) {
            if constexpr (HasClassPlacementNew<T>) {
                new (d + i) T(s[i]);
            } else {
                ::new (static_cast<void*>(d + i)) T(s[i]);
            }
        }
    }
};

// Moves `count` elements as raw bytes; the ranges may overlap. The flag is not read.
// Element classes are bitwise relocatable: nothing in them points into themselves.
template <class T>
struct RelocateOper {
    static void FN(void* dst, const void* src, uint64_t count, bool /*flag*/) noexcept {
        std::memmove(dst, src, static_cast<std::size_t>(count) * sizeof(T));
    }
};
