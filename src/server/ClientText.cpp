/*
 * Trims client text for messages and checks whether it is well-formed UTF-8. shortened and echo
 * both rely on shownBytes, which keeps whole characters up to 60, and on omitted, which adds the
 * total byte count only when something was cut. isUtf8 decodes every sequence to reject malformed
 * ones, while characters only counts the bytes that start a character.
 */
#include "server/ClientText.h"

#include <cstdint>

namespace server {
namespace {

// Bytes of the first 60 characters.
std::size_t shownBytes(std::string_view text) {
    constexpr std::size_t kShown = 60;
    std::size_t end = 0;
    // Each pass counts one character: it takes one byte, then every continuation byte (10xxxxxx)
    // after it. So 'é' (C3 A9) moves end by two, and a cut never falls inside a sequence.
    for (std::size_t chars = 0; end < text.size() && chars < kShown; ++chars) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return end;
}

std::string omitted(std::string_view text, std::size_t shown) {
    // Empty when nothing was cut; otherwise the total size in bytes, so a 100-byte ASCII text
    // shows 60 characters and "... (100 bytes in all)".
    return shown == text.size() ? "" : "... (" + std::to_string(text.size()) + " bytes in all)";
}

}  // namespace

std::string shortened(std::string_view text) {
    const std::size_t shown = shownBytes(text);
    return std::string(text.substr(0, shown)) + omitted(text, shown);
}

std::string echo(std::string_view text) {
    const std::size_t shown = shownBytes(text);
    return "'" + std::string(text.substr(0, shown)) + "'" + omitted(text, shown);
}

bool isUtf8(std::string_view text) {
    struct Lead {
        unsigned char mask, value;
        std::size_t more;
        std::uint32_t least;  // the smallest code point that needs this many bytes
    };
    static constexpr Lead kLeads[] = {
        {0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const Lead* lead = nullptr;
        for (const Lead& l : kLeads)
            if ((c & l.mask) == l.value) lead = &l;
        // The leads are of 2, 3 and 4 bytes. A continuation byte, or a byte from F8 up, matches
        // none and fails, as does a lead whose sequence would run past the end.
        if (!lead || i + lead->more >= text.size()) return false;
        // Keeps the lead's payload bits: 0x7F >> 2 = 0x1F for a two-byte lead, 0x0F for three
        // bytes, 0x07 for four.
        std::uint32_t code = c & (0x7Fu >> (lead->more + 1));
        for (std::size_t k = 1; k <= lead->more; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            code = (code << 6) | (n & 0x3Fu);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), code points past U+10FFFF, and
        // the surrogates.
        if (code < lead->least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += lead->more + 1;
    }
    return true;
}

std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    // Counts each byte that is not a continuation byte, that is, each ASCII byte and each lead
    // byte.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace server
