// "Did you mean ...?": the known names nearest to a mistyped one.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace exportmap {

// Edits (insert, delete, replace, swap two neighbours) between two texts, compared as Unicode
// scalar values with ASCII letters folded to lower case.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidates nearest to `wrong` (case-insensitive, by edit distance), best first and at
// most three, as views of the candidates themselves; none when even the nearest needs more
// edits than a typing slip explains.
std::vector<std::string_view> nearestNames(std::string_view wrong,
                                           std::span<const std::string_view> candidates);

// "; did you mean "font"?" or "; did you mean "Model" or "Modifier"?" for a message's end;
// empty when nothing is near.
std::string didYouMean(std::string_view wrong, std::span<const std::string_view> candidates);

} // namespace exportmap
