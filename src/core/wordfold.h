#pragma once
// The letters of the extended search: every Windows-1252 byte folded to what a reader takes it for.
// Letters lose their accents and their case (à -> a, Ç -> c, æ -> ae, œ -> oe, ß -> ss), the
// apostrophes ' ’ ‘ ` ´ become ', the quotes " “ ” « » become ", the no-break space a space.
// Everything else is left as it is.

#include <string_view>

namespace wordfold {

// The folded form of one byte: one or two bytes (never empty).
std::string_view folded(unsigned char byte);

// Words are runs of the folded letters a-z and the digits 0-9.
constexpr bool isWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
// Blanks, as everywhere in the program: codes up to 32.
constexpr bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace wordfold
