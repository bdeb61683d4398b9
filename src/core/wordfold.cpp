/*
 * Builds a table of 256 strings once, giving each byte's folded form, and hands out views into it.
 * Every byte starts as itself, ASCII capitals become small letters, and then the set calls
 * overwrite chosen bytes.
 */
#include "wordfold.h"

#include <array>
#include <initializer_list>
#include <string>

namespace wordfold {
namespace {

struct Table {
    // Entries are one or two bytes long and never empty.
    std::array<std::string, 256> to;
    Table() {
        for (int b = 0; b < 256; ++b)
            to[size_t(b)] = std::string(1, char(b));
        for (int b = 'A'; b <= 'Z'; ++b)
            to[size_t(b)] = std::string(1, char(b + 32));
        // Letters by their base letter, capitals and small letters alike.
        const auto set = [this](std::initializer_list<unsigned char> bytes, const char* base) {
            for (unsigned char b : bytes)
                to[b] = base;
        };
        set({0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xAA}, "a");
        set({0xC6, 0xE6}, "ae");
        set({0xC7, 0xE7}, "c");
        set({0xD0, 0xF0}, "d");
        set({0xC8, 0xC9, 0xCA, 0xCB, 0xE8, 0xE9, 0xEA, 0xEB}, "e");
        set({0x83}, "f");
        set({0xCC, 0xCD, 0xCE, 0xCF, 0xEC, 0xED, 0xEE, 0xEF}, "i");
        set({0xD1, 0xF1}, "n");
        set({0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF8, 0xBA}, "o");
        set({0x8C, 0x9C}, "oe");
        set({0x8A, 0x9A}, "s");
        set({0xDF}, "ss");
        set({0xDE, 0xFE}, "th");
        set({0xD9, 0xDA, 0xDB, 0xDC, 0xF9, 0xFA, 0xFB, 0xFC}, "u");
        set({0xDD, 0xFD, 0xFF, 0x9F}, "y");
        set({0x8E, 0x9E}, "z");
        // One apostrophe and one quote, as pasted from any newspaper page.
        set({'\'', 0x91, 0x92, '`', 0xB4}, "'");
        set({'"', 0x93, 0x94, 0xAB, 0xBB}, "\"");
        set({0xA0}, " ");
    }
};

const Table& table() {
    // Built on first use. A function-local static is initialised once even with several threads,
    // and the views it hands out stay valid to the end of the program.
    static const Table t;
    return t;
}

} // namespace

// The byte indexes the table directly: 'G' gives "g".
std::string_view folded(unsigned char byte) {
    return table().to[byte];
}

} // namespace wordfold
