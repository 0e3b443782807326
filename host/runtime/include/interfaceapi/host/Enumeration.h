// Host enumerables as C++ input ranges: range-for, the std::ranges algorithms and <ranges>
// views over any handle with GetEnumerator(), found by ADL as begin/end in namespace host.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include <interfaceapi/host/Enumerable.h>

namespace host {

namespace detail {

/// A handle whose GetEnumerator() follows the enumerator protocol: the host's IEnumerable<T>,
/// IList<T> and List<T>, and user handles such as the table proxies.
template <class H>
concept EnumerableHandle = HandleType<H> && requires(const H& enumerable) {
    { enumerable.GetEnumerator().MoveNext() } -> std::convertible_to<bool>;
    enumerable.GetEnumerator().Current();
    enumerable.GetEnumerator().Dispose();
};

/// The input iterator of one walk over an enumerator; its sentinel is std::default_sentinel.
///
/// Single pass and move-only, like the iterator of std::ranges::istream_view: copies would
/// share one enumerator's position. It owns the enumerator and disposes it exactly once:
/// when MoveNext() reports the end (an exception from Dispose() then leaves `++`, or the
/// range's begin, as from a finally block), or else when the iterator ends early (a break,
/// a return, an exception, an algorithm that stopped at a match). A Dispose() that throws
/// then is ignored: an iterator of a standard range never throws from its destructor, and
/// while an exception unwinds that exception is the one the caller must see.
template <class E>
class EnumerationIterator {
public:
    using iterator_concept = std::input_iterator_tag;
    using reference = decltype(std::declval<const E&>().Current());
    using value_type = std::remove_cvref_t<reference>;
    using difference_type = std::ptrdiff_t;

    /// An iterator at the end, owning nothing.
    EnumerationIterator() noexcept = default;
    /// Takes the enumerator and moves it to its first item.
    explicit EnumerationIterator(E enumerator)
        : m_enumerator(std::move(enumerator)) {
        try {
            advance();
        } catch (...) {
            disposeQuietly();
            throw;
        }
    }
    /// Takes over the other iterator's walk; the other is left at the end.
    EnumerationIterator(EnumerationIterator&& other) noexcept
        : m_enumerator(std::exchange(other.m_enumerator, nullptr)) {}
    /// Ends this walk (disposing its enumerator) and takes over the other's.
    EnumerationIterator& operator=(EnumerationIterator&& other) noexcept {
        if (this != &other) {
            disposeQuietly();
            m_enumerator = std::exchange(other.m_enumerator, nullptr);
        }
        return *this;
    }
    EnumerationIterator(const EnumerationIterator&) = delete;
    EnumerationIterator& operator=(const EnumerationIterator&) = delete;
    ~EnumerationIterator() { disposeQuietly(); }

    /// The current item: the enumerator's Current(), read anew on every call.
    reference operator*() const { return m_enumerator.Current(); }
    /// Moves to the next item.
    EnumerationIterator& operator++() {
        advance();
        return *this;
    }
    /// Moves to the next item.
    void operator++(int) { advance(); }

    /// Whether the walk has ended.
    friend bool operator==(const EnumerationIterator& iterator, std::default_sentinel_t) noexcept {
        return !iterator.m_enumerator;
    }

private:
    void advance() {
        if (!m_enumerator.MoveNext()) {
            // At the end whatever Dispose() does; its exception leaves this call.
            const E ended = std::exchange(m_enumerator, nullptr);
            ended.Dispose();
        }
    }
    void disposeQuietly() noexcept {
        if (m_enumerator) {
            const E ended = std::exchange(m_enumerator, nullptr);
            try {
                ended.Dispose();
            } catch (...) {
                // See the class comment: the walk ended early, nobody can receive it.
            }
        }
    }

    E m_enumerator; // null once the walk has ended
};

template <class H>
using EnumerationIteratorOf =
    EnumerationIterator<decltype(std::declval<const H&>().GetEnumerator())>;

} // namespace detail

// Each walk calls GetEnumerator() once and disposes that enumerator at its end. The overloads
// for non-const handles let std::ranges::begin and std::ranges::end find these rather than
// their own deleted fallbacks.

/// Starts a walk over the enumerable: GetEnumerator(), then the first MoveNext().
template <class H>
requires detail::EnumerableHandle<H> detail::EnumerationIteratorOf<H> begin(const H& enumerable) {
    return detail::EnumerationIteratorOf<H>(enumerable.GetEnumerator());
}

/// Starts a walk over the enumerable: GetEnumerator(), then the first MoveNext().
template <class H>
requires detail::EnumerableHandle<H> detail::EnumerationIteratorOf<H> begin(H& enumerable) {
    return detail::EnumerationIteratorOf<H>(enumerable.GetEnumerator());
}

/// The end of every walk.
template <class H>
requires detail::EnumerableHandle<H>
constexpr std::default_sentinel_t end(const H&) noexcept {
    return std::default_sentinel;
}

/// The end of every walk.
template <class H>
requires detail::EnumerableHandle<H>
constexpr std::default_sentinel_t end(H&) noexcept {
    return std::default_sentinel;
}

} // namespace host
