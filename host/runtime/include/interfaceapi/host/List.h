// host::List<T>, a growable list made with a capacity, and its interface host::IList<T>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include <interfaceapi/host/Box.h>
#include <interfaceapi/host/Enumerable.h>
#include <interfaceapi/host/Enumeration.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>

namespace host {

template <class T>
class List;
template <class T>
class IList;

namespace detail {
[[noreturn, gnu::visibility("default")]] void throwIndexOutOfRange(std::int32_t index,
                                                                   std::int32_t count);
[[noreturn, gnu::visibility("default")]] void throwNegativeCapacity(std::int32_t capacity);
[[noreturn, gnu::visibility("default")]] void throwNoCurrentItem();
} // namespace detail

namespace implementation {

/// The list protocol; includes the generic enumerable (and through it the non-generic one).
template <class T>
class IList : public virtual IEnumerable<T> {
public:
    virtual std::int32_t Count() = 0;
    virtual T Item(std::int32_t index) = 0; // throws ArgumentOutOfRangeException
    virtual void Add(T item) = 0;
};

/// Not synchronised, as lists of the host are not: one thread at a time.
template <class T>
class List : public Object, public virtual IList<T> {
public:
    List()
        : List(0) {}
    /// The storage is made with exactly `capacity` elements; a negative capacity throws
    /// ArgumentOutOfRangeException.
    explicit List(std::int32_t capacity) {
        if (capacity < 0) {
            detail::throwNegativeCapacity(capacity);
        }
        try {
            m_items.reserve(static_cast<std::size_t>(capacity));
        } catch (const std::bad_alloc&) {
            detail::throwOutOfMemory();
        }
        host::GC::SuppressFinalize(*this); // nothing to finalise
    }

    std::int32_t Count() override { return static_cast<std::int32_t>(m_items.size()); }
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(m_items.capacity()); }
    // Reads the storage's size itself: a call of the virtual Count(), guessed and tested, and
    // the frame it needs doubled what a walk of the list costs per item.
    T Item(std::int32_t index) override {
        const auto count = static_cast<std::int32_t>(m_items.size());
        if (index < 0 || index >= count) [[unlikely]] {
            detail::throwIndexOutOfRange(index, count);
        }
        return m_items[static_cast<std::size_t>(index)];
    }
    /// Out of memory leaves the list as it was.
    void Add(T item) override {
        try {
            m_items.push_back(std::move(item));
        } catch (const std::bad_alloc&) {
            detail::throwOutOfMemory();
        }
    }

    host::IEnumerator<T> GetEnumerator() override;
    host::IEnumerator<> GetBasicIEnumerator() override { return GetEnumerator(); }

private:
    std::vector<T> m_items;
};

/// Walks a list by position; it keeps the list alive. Items added during the walk are
/// reached; Current() outside an item throws InvalidOperationException.
template <class T>
class ListEnumerator : public Object, public virtual IEnumerator<T> {
public:
    explicit ListEnumerator(host::List<T> list)
        : m_list(std::move(list)) {
        host::GC::SuppressFinalize(*this); // nothing to finalise
    }

    bool MoveNext() override {
        if (m_position + 1 < m_list.Count()) {
            ++m_position;
            return true;
        }
        m_position = m_list.Count();
        return false;
    }
    T Current() override {
        if (m_position < 0 || m_position >= m_list.Count()) {
            detail::throwNoCurrentItem();
        }
        return m_list[m_position];
    }
    host::Object CurrentObject() override { return host::ToObject(Current()); }
    void Reset() override { m_position = -1; }
    void Dispose() override {}

private:
    host::List<T> m_list;
    std::int32_t m_position = -1;
};

} // namespace implementation

/// The members host::List<T> and host::IList<T> share, over the list protocol of Impl (which
/// derives from implementation::IList<T>): a sized input range. Callers name List or IList.
template <class Impl, class T>
class ListHandle : public Handle<Impl> {
    using Base = Handle<Impl>;

public:
    using Base::Base;

    /// The number of items.
    std::int32_t Count() const { return this->deref().Count(); }
    /// The item at `index`; throws ArgumentOutOfRangeException outside [0, Count()).
    T operator[](std::int32_t index) const { return this->deref().Item(index); }
    /// Appends an item.
    void Add(T item) const { this->deref().Add(std::move(item)); }
    /// A new enumerator over the items, keeping the list alive.
    IEnumerator<T> GetEnumerator() const { return this->deref().GetEnumerator(); }
    /// A new enumerator of the non-generic protocol (items boxed).
    IEnumerator<> GetBasicIEnumerator() const { return this->deref().GetBasicIEnumerator(); }

    /// Starts a walk through GetEnumerator() (see host::begin).
    detail::EnumerationIterator<IEnumerator<T>> begin() const { return host::begin(*this); }
    /// The end of every walk.
    std::default_sentinel_t end() const noexcept { return std::default_sentinel; }
    /// Count(), for the standard library's sized ranges.
    std::size_t size() const { return static_cast<std::size_t>(Count()); }
};

/// A growable list made with a capacity: `host::gcnew<host::List<T>>(capacity)`; not
/// synchronised. A sized input range; the handle converts to host::IList<T>.
template <class T>
class List : public ListHandle<implementation::List<T>, T> {
    using Base = ListHandle<implementation::List<T>, T>;

public:
    using Base::Base;

    /// The number of items the storage holds before it grows.
    std::int32_t Capacity() const { return this->deref().Capacity(); }
};

/// A list as the proxies hand it out (GetKeys, GetValues, ...): a sized input range.
template <class T>
class IList : public ListHandle<implementation::IList<T>, T> {
    using Base = ListHandle<implementation::IList<T>, T>;

public:
    using Base::Base;
};

template <class T>
host::IEnumerator<T> implementation::List<T>::GetEnumerator() {
    return gcnew<Handle<ListEnumerator<T>>>(host::List<T>(this, take_reference));
}

} // namespace host
