#pragma once

#include <optional>

// The escapes of JSON strings, shared by every reader that decodes a string straight from an answer's text.
namespace JSONEscape {

// The value of a hexadecimal digit, or -1 when the character is none.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The unit that a backslash and this letter stand for, other than the "\u" of four digits; none when the
// letter is no escape of JSON's.
constexpr std::optional<char16_t> unitOf(char letter)
{
    switch (letter) {
    case '"':
    case '\\':
    case '/':
        return char16_t(letter);
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default:
        return std::nullopt;
    }
}

} // namespace JSONEscape
