// Characters a reader cannot see: what the writer escapes, and what makes two keys look alike.
#pragma once

#include <string_view>

namespace exportmap {

// Invisible or direction-changing characters: the C1 controls, spaces other than U+0020,
// zero-width characters and joiners, bidirectional marks, embeddings, overrides and
// isolates, and the other characters Unicode says to ignore by default (soft hyphen,
// variation selectors, tags, fillers, ...).
bool isInvisibleCharacter(char32_t c) noexcept;

// The bidirectional controls alone: marks, embeddings, overrides and isolates, which reorder
// the text that follows them on screen.
bool isBidirectionalControl(char32_t c) noexcept;

} // namespace exportmap
