/*
 * Fills lines greedily, one word at a time, counting display columns rather than bytes; a word
 * wider than the whole width is not split but overruns its line.
 */
#include "HelpText.h"

#include "Output.h"

namespace exportmap {

std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t lineWidth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n') {
            out += '\n';
            lineWidth = 0;
            ++at;
            continue;
        }
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(at, end - at);
        const std::size_t wordWidth = displayWidth(word);
        // Spaces before the word are kept at the start of a line (an indented example).
        std::size_t spaces = 0;
        while (at > spaces && text[at - spaces - 1] == ' ') {
            ++spaces;
        }
        if (lineWidth == 0) {
            // When the run of spaces reaches back to the start of the text, at == spaces is tested
            // first, which keeps the index from wrapping below zero.
            const bool lineStart = at == spaces || text[at - spaces - 1] == '\n';
            if (lineStart) {
                out.append(spaces, ' ');
                lineWidth = spaces;
            }
        } else if (lineWidth + 1 + wordWidth > width) {
            // With width 80 and 75 columns used, a word of 4 still fits (75 + 1 + 4 = 80) and a
            // word of 5 comes here.
            out += '\n';
            lineWidth = 0;
        } else {
            out += ' ';
            ++lineWidth;
        }
        out += word;
        lineWidth += wordWidth;
        at = end;
    }
    return out;
}

} // namespace exportmap
