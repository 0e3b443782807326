// Optimal string alignment distance over scalar values, bounded to what a slip explains.
#include <algorithm>
#include <numeric>

#include <exportmap/NearestNames.h>

#include "Utf8.h"

namespace exportmap {
namespace {

// Scalar values with ASCII folded to lower case; a byte that is not UTF-8 stands for itself.
std::u32string folded(std::string_view text) {
    std::u32string scalars;
    detail::DecodeFault fault;
    if (!detail::decodeUtf8(text, scalars, fault)) {
        scalars.assign(text.begin(), text.end());
    }
    for (char32_t& c : scalars) {
        if (c >= U'A' && c <= U'Z') {
            c = c - U'A' + U'a';
        }
    }
    return scalars;
}

std::size_t distance(std::u32string_view a, std::u32string_view b) {
    // Three rows of the dynamic programme: the one before last is needed for a swap.
    std::vector<std::size_t> before(b.size() + 1);
    std::vector<std::size_t> last(b.size() + 1);
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(last.begin(), last.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

// A third of the name's characters, at least one: "shwo" for "show", not "sh" for "show".
std::size_t slipAllowance(std::size_t length) {
    return std::max<std::size_t>(length, 3) / 3;
}

} // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    return distance(folded(a), folded(b));
}

std::vector<std::string_view> nearestNames(std::string_view wrong,
                                           std::span<const std::string_view> candidates) {
    const std::u32string target = folded(wrong);
    const std::size_t allowance = slipAllowance(target.size());
    std::vector<std::pair<std::size_t, std::string_view>> near;
    for (const std::string_view candidate : candidates) {
        const std::u32string other = folded(candidate);
        const std::size_t gap = other.size() > target.size() ? other.size() - target.size()
                                                             : target.size() - other.size();
        if (gap > allowance) {
            continue; // cheap refusal before the distance itself
        }
        const std::size_t d = distance(target, other);
        if (d <= allowance) {
            near.emplace_back(d, candidate);
        }
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string_view> names;
    for (const auto& [d, name] : near) {
        if (names.size() == 3 || d > near.front().first) {
            break;
        }
        names.push_back(name);
    }
    return names;
}

std::string didYouMean(std::string_view wrong, std::span<const std::string_view> candidates) {
    const std::vector<std::string_view> names = nearestNames(wrong, candidates);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += i == 0 ? "; did you mean \"" : i + 1 == names.size() ? " or \"" : ", \"";
        text += names[i];
        text += '"';
    }
    return text.empty() ? text : text + "?";
}

} // namespace exportmap
