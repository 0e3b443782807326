// AString: the string manager (one block per string: int32 length, units, NUL) and copies.
#include <limits>
#include <new>
#include <utility>

#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Allocators.h>

namespace {

using StringPool = Allor::AlloType<Allor::kStringPool>;

// A string's pointer addresses its first unit, and the int32 length sits in the two char16_t units
// just before it, so stepping back by this constant gives the start of the block.
constexpr std::size_t kLengthUnits = sizeof(int32_t) / sizeof(char16_t);

// Allocation and release both size the block here, so the two agree: 5 units take 4 + 6 * 2 = 16
// bytes.
std::size_t blockSize(std::size_t length) noexcept {
    return sizeof(int32_t) + (length + 1) * sizeof(char16_t);
}

// Allocates a block for `length` units, stores the length and the terminating NUL, and
// returns the first unit for the caller to fill. Throws std::bad_alloc.
char16_t* allocateUnits(std::size_t length) {
    // The limit keeps both the length and the length plus its NUL within int32.
    if (length > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() - 1)) {
        throw std::bad_alloc();
    }
    auto* block = static_cast<char16_t*>(StringPool::allocate(blockSize(length)));
    const auto n = static_cast<int32_t>(length);
    std::memcpy(static_cast<void*>(block), &n, sizeof n);
    char16_t* first = block + kLengthUnits;
    first[length] = u'\0';
    return first;
}

// Copies by count, not up to a NUL, so embedded NULs survive.
char16_t* copyUnits(const char16_t* units, std::size_t length) {
    char16_t* first = allocateUnits(length);
    std::memcpy(first, units, length * sizeof(char16_t));
    return first;
}

void freeUnits(char16_t* first, int32_t length) noexcept {
    if (first != nullptr) {
        StringPool::deallocate(first - kLengthUnits, blockSize(static_cast<std::size_t>(length)));
    }
}

} // namespace

AString::AString(const char* narrow) {
    if (narrow == nullptr || *narrow == '\0') {
        return;
    }
    const std::size_t n = std::strlen(narrow);
    m_units = allocateUnits(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Going through unsigned char prevents sign extension: byte 0xE9 becomes unit 0x00E9, not
        // 0xFFE9. Each byte makes one unit; multi-byte sequences are not decoded.
        m_units[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
    }
}

// A u16string_view must not be built from a null pointer, so null is turned into an empty view
// first.
AString::AString(const char16_t* units)
    : AString(units != nullptr ? std::u16string_view(units) : std::u16string_view()) {}

AString::AString(std::u16string_view units) {
    if (!units.empty()) {
        m_units = copyUnits(units.data(), units.size());
    }
}

AString::AString(const AString& other) {
    if (other.m_units != nullptr) {
        m_units = copyUnits(other.m_units, static_cast<std::size_t>(other.length()));
    }
}

AString& AString::operator=(const AString& other) {
    if (this != &other) {
        assign(other.c_str(), static_cast<std::size_t>(other.length()));
    }
    return *this;
}

// `units` must not be null: the length is read from in front of it before freeUnits tests for
// null.
void AString::releaseUnits(char16_t* units) noexcept {
    int32_t length = 0;
    std::memcpy(&length, static_cast<const void*>(units - kLengthUnits), sizeof length);
    freeUnits(units, length);
}

void AString::assign(const char16_t* units, std::size_t count) {
    // Build the new block before freeing the old one: `units` may point into this string.
    char16_t* fresh = count != 0 ? copyUnits(units, count) : nullptr;
    // Taken before the exchange, while m_units is still the old block; the size handed back to the
    // pool must be that block's. If copyUnits throws, the string is still unchanged.
    const int32_t oldLength = length();
    freeUnits(std::exchange(m_units, fresh), oldLength);
}

void AString::clear() noexcept {
    const int32_t oldLength = length();
    freeUnits(std::exchange(m_units, nullptr), oldLength);
}

// Each length lives inside its block, so exchanging the pointers is enough.
void AString::swap(AString& other) noexcept {
    std::swap(m_units, other.m_units);
}
