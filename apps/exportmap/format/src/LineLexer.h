// Splits one decoded line of a mapping file into tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exportmap::detail {

enum class TokenKind {
    Word,         // an unquoted run of characters
    Quoted,       // a quoted name, escapes resolved
    Arrow,        // ->
    Equals,       // =
    Comma,        // ,
    OpenParen,    // (
    CloseParen,   // )
    OpenBracket,  // [
    CloseBracket, // ]
    End,          // the end of the line (or the start of a comment)
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text; // UTF-8; for Word and Quoted
    int column = 0;   // of the token's first character, from 1
};

struct LexFault {
    int column = 0;
    std::string message;
};

// Tokens of `line` (no line break in it), always ending with an End token. Returns false on
// the first fault; `tokens` then holds what came before it.
bool lexLine(std::u32string_view line, std::vector<Token>& tokens, LexFault& fault);

// How a message names a token it found: "the end of the line", "\"->\"", "\"Arial\"", ...
std::string describe(const Token& token);

} // namespace exportmap::detail
