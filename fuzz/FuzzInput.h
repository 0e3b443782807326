// Reads a fuzzer's bytes as a sequence of choices; past the end every choice is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) noexcept
        : m_data(data)
        , m_size(size) {}

    bool done() const noexcept { return m_offset >= m_size; }

    std::uint8_t byte() noexcept { return done() ? 0 : m_data[m_offset++]; }

    // A number below `bound` (bound > 0).
    std::size_t below(std::size_t bound) noexcept { return byte() % bound; }

    bool flag() noexcept { return (byte() & 1U) != 0; }

    // A 32-bit number, often one of the extremes.
    std::int32_t number() noexcept {
        switch (byte() % 6) {
        case 0:
            return std::numeric_limits<std::int32_t>::min();
        case 1:
            return std::numeric_limits<std::int32_t>::max();
        case 2:
            return -1;
        case 3:
            return 0;
        default:
            return static_cast<std::int32_t>(byte()) - 8;
        }
    }

    // Up to 4 UTF-16 code units from a small alphabet that includes U+0000, lone high and
    // low surrogates and the largest code unit, so equal and prefix strings come up often.
    std::u16string text() {
        static constexpr char16_t kAlphabet[] = {u'a',      u'b',      u'Z',      u'\0',
                                                 u'\xD800', u'\xDFFF', u'\xFFFF', u' '};
        std::u16string value;
        const std::size_t length = below(5);
        for (std::size_t i = 0; i < length; ++i) {
            value.push_back(kAlphabet[below(std::size(kAlphabet))]);
        }
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

} // namespace fuzz
