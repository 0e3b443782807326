// "Did you mean ...?" for a key that has no mapping: the keys of the table nearest to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exportmap {

struct KeyText {
    std::string raw;     // the key's values as they are, separated by spaces
    std::string spelled; // as messages show it
};

// The keys nearest to the `wrong` one, compared by their raw text after Unicode compatibility
// folding (case, width, composed forms, spaces of any kind) with invisible characters
// dropped, shown spelled: "; did you mean Arial?", or empty when none is near.
std::string didYouMeanKey(std::string_view wrong, const std::vector<KeyText>& keys);

} // namespace exportmap
