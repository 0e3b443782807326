// C++ range-for over host enumerable handles: begin/end in namespace host, found by ADL.
#pragma once

#include <exception>
#include <interfaceapi/host/Enumerable.h>
#include <utility>

namespace host {

namespace detail {

// Any handle with GetEnumerator() whose result follows the enumerator protocol: the
// host's IEnumerable<T>, IList<T> and List<T>, and user handles such as table proxies.
template <class H>
concept EnumerableHandle = HandleType<H> && requires(const H& enumerable) {
    { enumerable.GetEnumerator().MoveNext() } -> std::convertible_to<bool>;
    enumerable.GetEnumerator().Current();
    enumerable.GetEnumerator().Dispose();
};

// Owns the enumerator of one loop and disposes it when the loop ends. On a normal end
// (also break or return) an exception from Dispose() propagates, as from a finally block;
// while the loop body's exception unwinds, that exception wins and Dispose()'s own is
// dropped, so a throwing Dispose() never reaches std::terminate. A null enumerator is not
// disposed.
template <class E>
class DisposingEnumerator {
public:
    explicit DisposingEnumerator(E enumerator) noexcept
        : m_enumerator(std::move(enumerator)) {}
    DisposingEnumerator(DisposingEnumerator&& other) noexcept
        : m_enumerator(std::exchange(other.m_enumerator, nullptr))
        , m_uncaught(other.m_uncaught) {}
    DisposingEnumerator& operator=(DisposingEnumerator&&) = delete;
    ~DisposingEnumerator() noexcept(false) {
        if (!m_enumerator) {
            return;
        }
        if (std::uncaught_exceptions() > m_uncaught) {
            try {
                m_enumerator.Dispose();
            } catch (...) {
                // The exception already unwinding is the one the caller sees.
            }
        } else {
            m_enumerator.Dispose();
        }
    }

    const E& get() const noexcept { return m_enumerator; }

private:
    E m_enumerator;
    int m_uncaught = std::uncaught_exceptions();
};

struct EnumerationEnd {};

// The input iterator of range-for: MoveNext() on start and on ++, Current() on *.
template <class E>
class EnumerationCursor {
public:
    explicit EnumerationCursor(E enumerator)
        : m_owner(std::move(enumerator)) {
        m_hasCurrent = m_owner.get().MoveNext();
    }

    decltype(auto) operator*() const { return m_owner.get().Current(); }
    EnumerationCursor& operator++() {
        m_hasCurrent = m_owner.get().MoveNext();
        return *this;
    }
    friend bool operator==(const EnumerationCursor& cursor, EnumerationEnd) noexcept {
        return !cursor.m_hasCurrent;
    }

private:
    DisposingEnumerator<E> m_owner;
    bool m_hasCurrent = false;
};

} // namespace detail

// Each loop calls GetEnumerator() once and disposes that enumerator at the end.
template <class H>
requires detail::EnumerableHandle<H>
auto begin(const H& enumerable) {
    using E = decltype(enumerable.GetEnumerator());
    return detail::EnumerationCursor<E>(enumerable.GetEnumerator());
}

template <class H>
requires detail::EnumerableHandle<H> detail::EnumerationEnd end(const H&)
noexcept {
    return {};
}

} // namespace host
