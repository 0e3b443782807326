// What the generated C functions stand on: handles, strings and lists across the C boundary,
// each in one direction, and the refusals of bad handles and missing out pointers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <type_traits>

#include <interfaceapi/host/Runtime.h>

#include "Errors.h"
#include "Handles.h"

namespace interfaceapi_c {

// A handle argument as the proxies take it: the null handle is the null proxy (which the
// operation refuses with its own identity), a live handle its proxy, anything else refused.
// The result is the call's own reference (the generated code binds it for the call's
// duration), so releasing the handle meanwhile does not end the proxy under the call.
template <class T>
T proxyArgument(std::uint64_t handle, const Site& site, std::int32_t line, const char16_t* argument,
                const char16_t* className) {
    if (handle == IAPI_NULL_HANDLE) {
        return T{nullptr};
    }
    T found = find<T>(handle);
    if (!found) {
        raiseReleased(site, line, argument, className);
    }
    return found;
}

// A string argument: NULL is the null string; the characters are copied once, into the
// host string the proxy receives.
inline host::String stringArgument(const char16_t* data, std::int32_t length,
                                   const char16_t* argument) {
    if (data == nullptr) {
        return host::String();
    }
    if (length < 0) {
        raiseNegativeLength(argument);
    }
    return host::String(std::u16string_view(data, static_cast<std::size_t>(length)));
}

// A list argument: NULL is the null list; each element a proxy argument.
template <class T, class H>
host::IList<T> listArgument(const H* items, std::int32_t count, const Site& site, std::int32_t line,
                            const char16_t* argument, const char16_t* className) {
    if (items == nullptr) {
        return nullptr;
    }
    if (count < 0) {
        raiseNegativeLength(argument);
    }
    const auto list = host::gcnew<host::List<T>>(count);
    for (std::int32_t i = 0; i < count; ++i) {
        list.Add(proxyArgument<T>(items[i].value, site, line, argument, className));
    }
    return host::IList<T>(list);
}

template <class P>
void requireOut(P* out, const Site& site, std::int32_t line, const char16_t* argument) {
    if (out == nullptr) {
        raiseNullOut(site, line, argument);
    }
}

// The library-owned string behind an iapi_string: the view first, so the two addresses agree.
struct OwnedString {
    iapi_string view;
    host::String text;
};
static_assert(std::is_standard_layout_v<OwnedString>);

// A string result: the host string itself is kept (no copy of its characters); null is NULL.
inline iapi_string* stringResult(host::String&& text) {
    if (text.IsNull()) {
        return nullptr;
    }
    auto* const owned = new OwnedString{{nullptr, text.Length()}, std::move(text)};
    owned->view.data = owned->text.View().data();
    return &owned->view;
}

// A list result: an array of new handles, one per element, in a block freed by
// iapi_handles_free. A null list is NULL with a count of 0.
template <class T, class H>
void listResult(const host::IList<T>& list, H** items, std::int32_t* count) {
    *items = nullptr;
    *count = 0;
    if (!list) {
        return;
    }
    const std::int32_t n = list.Count();
    auto* const out =
        static_cast<H*>(std::malloc(sizeof(H) * static_cast<std::size_t>(n > 0 ? n : 1)));
    if (out == nullptr) {
        throw std::bad_alloc();
    }
    std::int32_t made = 0;
    try {
        for (; made < n; ++made) {
            out[made].value = adopt(T(list[made]));
        }
    } catch (...) {
        for (std::int32_t i = 0; i < made; ++i) {
            handles().release(out[i].value, kClassTag<T>);
        }
        std::free(out);
        throw;
    }
    *items = out;
    *count = n;
}

// Releases a handle of class T: IAPI_INVALID_OBJECT when it is not live. The null handle is
// no handle, and releasing it is no change.
template <class T>
void releaseHandle(std::uint64_t handle, const Site& site, std::int32_t line,
                   const char16_t* className) {
    if (handle != IAPI_NULL_HANDLE && !handles().release(handle, kClassTag<T>)) {
        raiseReleased(site, line, u"self", className);
    }
}

} // namespace interfaceapi_c
