/*
 * Builds the suggestion for a key that was not found. The wrong key and the table's keys are
 * folded to a common form, nearestNames compares those forms, and each match is traced back to its
 * key so that the message shows the spelling and not the folded text.
 */
#include "KeySuggestions.h"

#include <cstdlib>
#include <memory>

#include <utf8proc.h>

#include <exportmap/NearestNames.h>

namespace exportmap {
namespace {

// NFKC with case folding, the default-ignorable characters stripped.
std::string folded(std::string_view text) {
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
        static_cast<utf8proc_ssize_t>(text.size()), &result,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT |
                                       UTF8PROC_CASEFOLD | UTF8PROC_IGNORE));
    // A negative length is utf8proc's error code; the text is then compared as it stands.
    if (length < 0) {
        return std::string(text);
    }
    // utf8proc allocates the result with malloc, so it is released with free, even if building the
    // string throws.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    return std::string(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length));
}

} // namespace

std::string didYouMeanKey(std::string_view wrong, const std::vector<KeyText>& keys) {
    std::vector<std::string> foldedKeys;
    foldedKeys.reserve(keys.size());
    for (const KeyText& key : keys) {
        foldedKeys.push_back(folded(key.raw));
    }
    // The views point into foldedKeys, which must not change from here on.
    const std::vector<std::string_view> views(foldedKeys.begin(), foldedKeys.end());
    const std::vector<std::string_view> near = nearestNames(folded(wrong), views);
    std::string text;
    for (std::size_t i = 0; i < near.size(); ++i) {
        // Each view is one of `views`, which line up with `keys`.
        std::size_t at = 0;
        // Compares addresses, not text: two keys may fold to the same text, but each folded string
        // has its own buffer.
        while (at < views.size() && views[at].data() != near[i].data()) {
            ++at;
        }
        text += i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ";
        text += keys[at].spelled;
    }
    return text.empty() ? text : text + "?";
}

} // namespace exportmap
