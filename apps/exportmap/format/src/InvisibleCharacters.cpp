// The ranges come from Unicode's Default_Ignorable_Code_Point, Bidi_Control and the space
// separators (general category Zs), with the C1 controls and the line and paragraph
// separators added.
#include <algorithm>
#include <iterator>

#include <exportmap/InvisibleCharacters.h>

namespace exportmap {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Sorted, not overlapping.
constexpr Range kInvisible[] = {
    {0x0080, 0x009F},   {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F},   {0x061C, 0x061C},
    {0x115F, 0x1160},   {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

constexpr Range kBidirectional[] = {
    {0x061C, 0x061C}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}};

template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) noexcept {
    const Range* const after =
        std::upper_bound(std::begin(ranges), std::end(ranges), c,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

} // namespace

bool isInvisibleCharacter(char32_t c) noexcept {
    return inRanges(kInvisible, c);
}

bool isBidirectionalControl(char32_t c) noexcept {
    return inRanges(kBidirectional, c);
}

} // namespace exportmap
