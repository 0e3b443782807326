// host::String: counted immutable buffers, comparison helpers, UTF-8 and printing.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <utility>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/host/Unicode.h>

#include "OutOfMemory.h"
#include "SmallBlocks.h"
#include "Utf.h"

namespace host {

namespace {

// The count sits right before the code units; m_data points at the units.
struct BufferHeader {
    std::atomic<std::int32_t> references;
};
static_assert(sizeof(BufferHeader) % alignof(char16_t) == 0);

BufferHeader* headerOf(const char16_t* units) {
    auto* bytes = reinterpret_cast<const unsigned char*>(units) - sizeof(BufferHeader);
    return reinterpret_cast<BufferHeader*>(const_cast<unsigned char*>(bytes));
}

constexpr char16_t emptyUnits[] = u"";

std::size_t bufferSize(std::size_t length) noexcept {
    return sizeof(BufferHeader) + (length + 1) * sizeof(char16_t);
}

// Buffers of short strings, the common case, come from the runtime's small-block cache.
// Running out of memory raises the host's OutOfMemoryException.
void* allocateBuffer(std::size_t length) {
    const std::size_t size = bufferSize(length);
    return detail::orOutOfMemory([size] {
        return detail::kSmallBlocksCached && size <= detail::kLargestSmallBlock
                   ? detail::allocateSmallBlock(size)
                   : ::operator new(size);
    });
}

void freeBuffer(void* buffer, std::size_t length) noexcept {
    const std::size_t size = bufferSize(length);
    if (detail::kSmallBlocksCached && size <= detail::kLargestSmallBlock) {
        detail::freeSmallBlock(buffer, size);
    } else {
        ::operator delete(buffer, size);
    }
}

// A new counted buffer of `length` (at least one) code units plus the terminator, with one
// reference; returns the units, for the caller to fill before the string is shared.
char16_t* newUnits(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw ArgumentOutOfRangeException(
            String::FromUtf8("A host string holds at most 2147483647 code units."));
    }
    auto* header = new (allocateBuffer(length)) BufferHeader{1};
    auto* units = reinterpret_cast<char16_t*>(reinterpret_cast<unsigned char*>(header) +
                                              sizeof(BufferHeader));
    units[length] = u'\0';
    return units;
}

} // namespace

String String::allocate(std::size_t length, char16_t*& units) {
    String result;
    if (length == 0) {
        result.m_data = emptyUnits;
        units = nullptr;
        return result;
    }
    units = newUnits(length);
    result.m_data = units;
    result.m_length = static_cast<std::int32_t>(length);
    result.m_shared = true;
    return result;
}

// The null pointer gives the null string: the delegated-to constructor made the empty one,
// which holds no buffer, so only the data pointer changes.
String::String(const char16_t* text)
    : String(text != nullptr ? std::u16string_view(text) : std::u16string_view()) {
    if (text == nullptr) {
        m_data = nullptr;
    }
}

// Built in place: this constructor runs for every string an operation returns.
String::String(std::u16string_view text) {
    if (text.empty()) {
        m_data = emptyUnits;
        return;
    }
    char16_t* const units = newUnits(text.size());
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    m_data = units;
    m_length = static_cast<std::int32_t>(text.size());
    m_shared = true;
}

String& String::operator=(const String& other) noexcept {
    String(other).swap(*this);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    String(std::move(other)).swap(*this);
    return *this;
}

void String::retainBuffer(const char16_t* units) noexcept {
    headerOf(units)->references.fetch_add(1, std::memory_order_relaxed);
}

void String::releaseBuffer(const char16_t* units, std::int32_t length) noexcept {
    BufferHeader* header = headerOf(units);
    // The last reference needs no atomic write: holding it, no other thread can reach the
    // buffer to take another. The acquire load orders this release after the others'.
    if (header->references.load(std::memory_order_acquire) == 1 ||
        header->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~BufferHeader();
        freeBuffer(header, static_cast<std::size_t>(length));
    }
}

void String::swap(String& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_length, other.m_length);
    std::swap(m_shared, other.m_shared);
}

std::string String::ToUtf8() const {
    return detail::orOutOfMemory([&] { return detail::utf16ToUtf8(View()); });
}

String String::FromUtf8(std::string_view text) {
    return String(
        std::u16string_view(detail::orOutOfMemory([&] { return detail::utf8ToUtf16(text); })));
}

String String::Concat(std::initializer_list<std::u16string_view> parts) {
    std::size_t length = 0;
    for (std::u16string_view part : parts) {
        length += part.size();
    }
    char16_t* units = nullptr;
    String result = allocate(length, units);
    for (std::u16string_view part : parts) {
        if (!part.empty()) {
            std::memcpy(units, part.data(), part.size() * sizeof(char16_t));
            units += part.size();
        }
    }
    return result;
}

String operator+(const String& left, const String& right) {
    return String::Concat({left.View(), right.View()});
}

std::ostream& operator<<(std::ostream& out, const String& text) {
    return out << text.ToUtf8();
}

void PrintTo(const String& text, std::ostream* out) {
    if (text.IsNull()) {
        *out << "null";
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string printed = "u\"";
    std::u16string_view units = text.View();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const bool paired = unicode::isHighSurrogate(unit) && i + 1 < units.size() &&
                            unicode::isLowSurrogate(units[i + 1]);
        if (paired) {
            printed += detail::utf16ToUtf8(units.substr(i, 2));
            ++i;
        } else if (unit < 0x20 || unit == 0x7F || unicode::isSurrogate(unit)) {
            printed += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                printed += hex[(unit >> shift) & 0xF];
            }
        } else if (unit == u'"' || unit == u'\\') {
            printed += '\\';
            printed += static_cast<char>(unit);
        } else {
            unicode::appendUtf8(printed, unit);
        }
    }
    printed += '"';
    *out << printed;
}

} // namespace host
