// The lexical rules of mapping files: words, quoted names with escapes, punctuation, comments.
#include "LineLexer.h"

#include <cstdint>
#include <cstdio>

#include <interfaceapi/host/Unicode.h>

#include "Utf8.h"

namespace exportmap::detail {
namespace {

// Turns one decoded line into tokens in a single left-to-right pass, and words tokens for
// messages. The lexer holds an index into the line; each step starts at that index and leaves it
// just past what it consumed, so the steps must run in order. Names come out as UTF-8 with their
// escapes already resolved, while columns count the characters of the decoded line. The first
// fault stops the pass, leaving the earlier tokens in the list and no End token after them.
bool isSpace(char32_t c) noexcept {
    return c == U' ' || c == U'\t';
}

bool isControl(char32_t c) noexcept {
    // Tab counts as a control character here too, so callers that accept it must test for it
    // first, as the main loop does by skipping spaces, or exempt it, as quoted names do.
    return c < 0x20 || c == 0x7F;
}

bool isPunctuation(char32_t c) noexcept {
    switch (c) {
    case U'=':
    case U',':
    case U'(':
    case U')':
    case U'[':
    case U']':
        return true;
    default:
        return false;
    }
}

// Characters that end a word (besides control characters, which are faults).
bool endsWord(char32_t c) noexcept {
    // A '#' ends a word even without a space before it, so A#1 gives the word A and then a
    // comment. A name holding one of these characters has to be quoted.
    return isSpace(c) || isPunctuation(c) || c == U'"' || c == U'#';
}

// Call this only when isPunctuation holds: the default stands for ']', so a character added there
// but not here would become a CloseBracket.
TokenKind punctuationKind(char32_t c) noexcept {
    switch (c) {
    case U'=':
        return TokenKind::Equals;
    case U',':
        return TokenKind::Comma;
    case U'(':
        return TokenKind::OpenParen;
    case U')':
        return TokenKind::CloseParen;
    case U'[':
        return TokenKind::OpenBracket;
    default:
        return TokenKind::CloseBracket;
    }
}

// Pads to at least four digits, so 7 gives U+0007, while longer values keep all their digits.
// Eight hexadecimal digits, the prefix and the terminator still fit in the buffer.
std::string codePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string shown(char32_t c) {
    if (isControl(c)) {
        return codePoint(c);
    }
    std::string text = "'";
    appendUtf8(text, c);
    return text + "'";
}

// Returns -1 for a character that is no hexadecimal digit, which is what ends the digit loop in
// unicodeEscape.
int hexValue(char32_t c) noexcept {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

// Works on one line and is then discarded. It keeps a view of the line and references to the
// caller's token list and fault, so all three must outlive it.
class Lexer {
public:
    Lexer(std::u32string_view line, std::vector<Token>& tokens, LexFault& fault)
        : m_line(line)
        , m_tokens(tokens)
        , m_fault(fault) {}

    bool run() {
        // The caller may pass the same list for line after line; tokens of the previous line must
        // not remain.
        m_tokens.clear();
        while (true) {
            while (m_at < m_line.size() && isSpace(m_line[m_at])) {
                ++m_at;
            }
            // End is pushed for a blank or comment-only line as well, so after success the list is
            // never empty and its first token can be read unchecked. Its column is that of the
            // '#', or one past the last character.
            if (m_at == m_line.size() || m_line[m_at] == U'#') {
                m_tokens.push_back({TokenKind::End, {}, column(m_at)});
                return true;
            }
            const char32_t c = m_line[m_at];
            if (isControl(c)) {
                return fail(m_at, "control character " + codePoint(c) +
                                      " outside a quoted name; expected names, punctuation "
                                      "or a comment");
            }
            if (isPunctuation(c)) {
                m_tokens.push_back({punctuationKind(c), {}, column(m_at)});
                ++m_at;
            } else if (c == U'"') {
                if (!quoted()) {
                    return false;
                }
            } else if (!word()) {
                return false;
            }
        }
    }

private:
    // Indexes count from 0 and columns from 1. The cast relies on short lines; the reader refuses
    // those over kMaxLineBytes before lexing.
    int column(std::size_t index) const noexcept { return static_cast<int>(index) + 1; }

    // Returns false so that a caller can record the fault and give up in one statement.
    bool fail(std::size_t index, std::string message) {
        m_fault.column = column(index);
        m_fault.message = std::move(message);
        return false;
    }

    bool word() {
        const std::size_t start = m_at;
        while (m_at < m_line.size() && !endsWord(m_line[m_at])) {
            if (isControl(m_line[m_at])) {
                return fail(m_at, "control character " + codePoint(m_line[m_at]) +
                                      " in an unquoted name; quote the name and write it as "
                                      "an escape");
            }
            ++m_at;
        }
        if (m_at < m_line.size() && m_line[m_at] == U'"') {
            return fail(m_at, "a quote inside an unquoted name; expected the whole name in "
                              "quotes, with \\\" for a quote inside it");
        }
        const std::u32string_view text = m_line.substr(start, m_at - start);
        // Only a whole word is an arrow: a -> b gives three tokens, but a->b is one word. A quoted
        // "->" stays a name.
        if (text == U"->") {
            m_tokens.push_back({TokenKind::Arrow, {}, column(start)});
        } else {
            m_tokens.push_back({TokenKind::Word, encodeUtf8(text), column(start)});
        }
        return true;
    }

    bool quoted() {
        // Keeps the index of the opening quote, which an unterminated name reports and the token
        // takes as its column, and steps past it.
        const std::size_t start = m_at++;
        std::string text;
        while (true) {
            if (m_at == m_line.size()) {
                return fail(start, "unterminated quoted name; expected a closing '\"' on the "
                                   "same line");
            }
            const char32_t c = m_line[m_at];
            if (c == U'"') {
                ++m_at;
                break;
            }
            if (c == U'\\') {
                if (!escape(text)) {
                    return false;
                }
                // escape() has already moved past the whole sequence, so the step at the loop's
                // end must be skipped.
                continue;
            }
            // A tab may stand in quotes as it is; other control characters must be escaped.
            if (isControl(c) && c != U'\t') {
                return fail(m_at, "control character " + codePoint(c) +
                                      " in a quoted name; expected it written as an escape "
                                      "such as \\n or \\u{1}");
            }
            appendUtf8(text, c);
            ++m_at;
        }
        if (m_at < m_line.size() && !endsWord(m_line[m_at])) {
            return fail(m_at, "expected a space, punctuation or the end of the line after the "
                              "closing quote, found " +
                                  shown(m_line[m_at]));
        }
        // A quote passes the endsWord test above, so "a""b" needs this check of its own to be
        // refused rather than read as two names.
        if (m_at < m_line.size() && m_line[m_at] == U'"') {
            return fail(m_at, "expected a space between two quoted names");
        }
        m_tokens.push_back({TokenKind::Quoted, std::move(text), column(start)});
        return true;
    }

    // At a backslash inside quotes: appends what the escape stands for.
    bool escape(std::string& text) {
        // Faults found in the escape point at its backslash, not at the character that broke it.
        const std::size_t start = m_at++;
        if (m_at == m_line.size()) {
            return fail(start, "a backslash at the end of the line; expected an escape: \\\\, "
                               "\\\", \\n, \\r, \\t or \\u{hex}");
        }
        const char32_t c = m_line[m_at++];
        switch (c) {
        case U'\\':
            text += '\\';
            return true;
        case U'"':
            text += '"';
            return true;
        case U'n':
            text += '\n';
            return true;
        case U'r':
            text += '\r';
            return true;
        case U't':
            text += '\t';
            return true;
        case U'u':
            return unicodeEscape(start, text);
        default:
            return fail(start, "unknown escape \\" + shown(c).substr(isControl(c) ? 0 : 1, 1) +
                                   "; expected \\\\, \\\", \\n, \\r, \\t or \\u{hex}");
        }
    }

    bool unicodeEscape(std::size_t start, std::string& text) {
        const char* const expected = "expected \\u{ followed by 1 to 6 hexadecimal digits and }";
        if (m_at == m_line.size() || m_line[m_at] != U'{') {
            return fail(start, std::string("malformed \\u escape; ") + expected);
        }
        ++m_at;
        std::uint32_t value = 0;
        int digits = 0;
        while (m_at < m_line.size() && hexValue(m_line[m_at]) >= 0) {
            // Checked before the digit is added, so the value stays within 24 bits and cannot
            // overflow. Leading zeros count as digits.
            if (++digits > 6) {
                return fail(start, std::string("\\u escape with more than 6 digits; ") + expected);
            }
            value = value * 16 + static_cast<std::uint32_t>(hexValue(m_line[m_at]));
            ++m_at;
        }
        if (digits == 0 || m_at == m_line.size() || m_line[m_at] != U'}') {
            return fail(start, std::string("malformed \\u escape; ") + expected);
        }
        ++m_at;
        if (value == 0) {
            return fail(start, "\\u{0} stands for U+0000, which no name can hold; expected a "
                               "character from U+0001 to U+10FFFF");
        }
        // Six digits can still spell a surrogate such as D800 or a number above 10FFFF, neither of
        // which UTF-8 can encode.
        if (!host::unicode::isScalarValue(value)) {
            return fail(start, "\\u escape " + codePoint(value) +
                                   " is not a Unicode scalar value; expected U+0001 to "
                                   "U+D7FF or U+E000 to U+10FFFF");
        }
        appendUtf8(text, value);
        return true;
    }

    std::u32string_view m_line;
    std::vector<Token>& m_tokens;
    LexFault& m_fault;
    std::size_t m_at = 0;
};

// At most 40 bytes of `text`, cut before a whole character, with line breaks and other
// control characters shown as escapes so that a message stays on one line.
std::string excerpt(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::size_t cut = text.size();
    if (cut > kShown) {
        cut = kShown;
        // Steps back while the first byte left out is a continuation byte. With a three-byte
        // character at bytes 39 to 41, the cut moves from 40 to 39 and the character is dropped
        // whole.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
    }
    std::string shownText;
    for (const char c : text.substr(0, cut)) {
        // Bytes of multi-byte characters are 0x80 or above, so they pass through unchanged.
        if (isControl(static_cast<unsigned char>(c))) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u{%X}", static_cast<unsigned>(c));
            shownText += escaped;
        } else {
            shownText += c;
        }
    }
    return cut < text.size() ? shownText + "..." : shownText;
}

} // namespace

bool lexLine(std::u32string_view line, std::vector<Token>& tokens, LexFault& fault) {
    return Lexer(line, tokens, fault).run();
}

std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::Word:
    case TokenKind::Quoted: {
        const std::string text = excerpt(token.text);
        return (token.kind == TokenKind::Quoted ? "the quoted name \"" : "\"") + text + "\"";
    }
    case TokenKind::Arrow:
        return "\"->\"";
    case TokenKind::Equals:
        return "\"=\"";
    case TokenKind::Comma:
        return "\",\"";
    case TokenKind::OpenParen:
        return "\"(\"";
    case TokenKind::CloseParen:
        return "\")\"";
    case TokenKind::OpenBracket:
        return "\"[\"";
    case TokenKind::CloseBracket:
        return "\"]\"";
    case TokenKind::End:
        break;
    }
    return "the end of the line";
}

} // namespace exportmap::detail
