/*
 * Copies text byte by byte, turning each control byte into a C escape so a message cannot make the
 * terminal act on it.
 */
#include "platform/printable.h"

std::string Printable(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F) {
            out += ch;
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            // High nibble first: ESC (0x1B) gives "1" then "b".
            out += Hex[b >> 4];
            out += Hex[b & 0xF];
        }
    }
    return out;
}
