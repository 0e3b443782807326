// Arr<T> and ArrReturn<T>: one-pointer native arrays of class objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <interfaceapi/utility/ArrImpl.h>
#include <interfaceapi/utility/ArrOperations.h>
#include <interfaceapi/utility/Debug.h>

template <class T>
class ArrReturn;

// A growable array of T behind one pointer (see ArrImpl for the layout). Elements are
// created, copied, moved and destroyed only through the element operations of
// ArrOperations.h; T must be bitwise relocatable. Move-only; moving needs relocatable storage.
template <class T>
class Arr : public ArrBase {
    static_assert(alignof(T) <= 16, "array elements are aligned to 16 bytes at most");

public:
    static constexpr int32_t kExtension = 2;

    Arr() noexcept = default;
    Arr(Arr&& other) noexcept { swapStorage(other); }
    // Takes over an array that a library handed out.
    Arr(ArrReturn<T>&& returned) noexcept { swapStorage(returned); }
    Arr& operator=(Arr&& other) noexcept {
        Arr(std::move(other)).swap(*this);
        return *this;
    }
    ~Arr() { clear(); }

    int32_t count() const noexcept { return ArrImpl::count(storage()); }
    bool isEmpty() const noexcept { return count() == 0; }
    T* data() const noexcept { return static_cast<T*>(storage()); }
    T* begin() const noexcept { return data(); }
    T* end() const noexcept { return static_cast<T*>(ArrImpl::end(storage())); }
    T& operator[](int32_t i) const noexcept {
        dbgAssert(i >= 0 && i < count(), "Arr index out of range");
        return data()[i];
    }

    void swap(Arr& other) noexcept { swapStorage(other); }
    void swap(ArrReturn<T>& other) noexcept { swapStorage(other); }

    void reserve(int32_t n) {
        ArrImpl::reserve(*this, RelocateOper<T>::FN, n, sizeof(T), kExtension);
    }
    void append(const T& value) { insert(-1, value); }
    // Inserts a copy of `value` before `position` (-1 = at the end).
    void insert(int32_t position, const T& value) {
        ArrImpl::insert(*this, nullptr, CopyConstructOper<T>::FN, RelocateOper<T>::FN, &value,
                        position, 1, sizeof(T), kExtension);
    }
    void erase(int32_t position, int32_t n = 1) noexcept {
        ArrImpl::erase(*this, DestructOper<T>::FN, RelocateOper<T>::FN, position, n);
    }
    // Destroys all elements and releases the storage.
    void clear() noexcept { ArrImpl::destroy(*this, DestructOper<T>::FN); }

    // A new array holding copies of the elements, in order.
    Arr copy() const {
        Arr result;
        result.reserve(count());
        for (const T& e : *this) {
            result.append(e);
        }
        return result;
    }
};

// The form in which a library returns a new array that it hands over: same single pointer.
// Move it into an Arr<T> (or swap with one); destroying it destroys the elements.
template <class T>
class ArrReturn : public ArrBase {
public:
    ArrReturn() noexcept = default;
    ArrReturn(Arr<T>&& arr) noexcept { swapStorage(arr); }
    ArrReturn(ArrReturn&& other) noexcept { swapStorage(other); }
    ArrReturn& operator=(ArrReturn&& other) noexcept {
        ArrReturn(std::move(other)).swapStorage(*this);
        return *this;
    }
    ~ArrReturn() { ArrImpl::destroy(*this, DestructOper<T>::FN); }

    int32_t count() const noexcept { return ArrImpl::count(storage()); }
    T* data() const noexcept { return static_cast<T*>(storage()); }
    T* begin() const noexcept { return data(); }
    T* end() const noexcept { return static_cast<T*>(ArrImpl::end(storage())); }
    T& operator[](int32_t i) const noexcept {
        dbgAssert(i >= 0 && i < count(), "ArrReturn index out of range");
        return data()[i];
    }
    void swap(Arr<T>& other) noexcept { swapStorage(other); }
};

// Fixed (non-relocatable) storage for up to N elements, for arrays that live in place.
template <class T, int32_t N>
class ArrFixedStorage {
public:
    // Makes `arr` (without storage) use this buffer.
    void attach(Arr<T>& arr) noexcept {
        ArrImpl::useFixedStorage(arr, m_bytes, sizeof m_bytes, sizeof(T));
    }

private:
    alignas(16) std::byte m_bytes[ArrImpl::kHeaderSize + sizeof(T) * N];
};

static_assert(sizeof(Arr<int>) == sizeof(void*) && sizeof(ArrReturn<int>) == sizeof(void*));
