/*
 * Converts between UTF-8 text and the UTF-16 code units that the wide ODBC calls use. toWide
 * decodes UTF-8 strictly, throwing on any malformed sequence, and splits code points above U+FFFF
 * into surrogate pairs. writeUtf8 goes the other way, joining surrogate pairs and replacing any
 * unpaired surrogate with U+FFFD. appendUtf8 and toUtf8 size their output by the per-unit bound
 * before writing, then shrink it to what was written.
 */
#include "db/odbc/Utf16.h"

#include "db/Error.h"

namespace db::odbc {
namespace {

// Stands in for each unpaired surrogate.
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

[[noreturn]] void malformed() {
    throw Error("text is not valid UTF-8");
}

// Writes the code point; returns the bytes written, at most 4.
std::size_t encode(char* out, char32_t cp) {
    // Below 0x80 takes one byte, below 0x800 two, below 0x10000 three, anything else four. U+00E9
    // gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace

WideText toWide(std::string_view s) {
    WideText out;
    // One unit per byte plus the NUL is enough, since no UTF-8 sequence yields more units than it
    // has bytes.
    out.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        char32_t smallest = 0;
        // The lead byte's top bits give the length and its payload bits; smallest is the least
        // code point that needs that length, so overlong forms can be rejected. Continuation bytes
        // and leads 0xF8 to 0xFF fall through to the else.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07u;
            smallest = 0x10000;
        } else {
            malformed();
        }
        // Checked before reading continuations, so a sequence cut off at the end of the text never
        // reads past it.
        if (s.size() - i < length) malformed();
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) malformed();
            // Each continuation adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // Overlong forms, encoded surrogates and values past U+10FFFF are all malformed.
        if (cp < smallest || cp > 0x10FFFF || isHighSurrogate(cp) || isLowSurrogate(cp)) malformed();
        // Above U+FFFF, the value less 0x10000 splits into ten high and ten low bits: U+1F600
        // gives 0xF600, so 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(cp));
        }
        i += length;
    }
    // The terminating NUL, which is not counted in the text's length.
    out.push_back(0);
    return out;
}

std::size_t writeUtf8(char* out, const SQLWCHAR* units, std::size_t count) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = units[i];
        // A high surrogate is joined only with a low one directly after it and within count.
        if (isHighSurrogate(cp) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (isHighSurrogate(cp) || isLowSurrogate(cp)) {
            cp = kReplacement;
        }
        written += encode(out + written, cp);
    }
    return written;
}

void appendUtf8(std::string& out, const SQLWCHAR* units, std::size_t count) {
    const std::size_t at = out.size();
    // Grows by the worst case first, so writeUtf8 can write straight into the string's storage,
    // then shrinks to the bytes written.
    out.resize(at + kMaxUtf8PerUnit * count);
    out.resize(at + writeUtf8(out.data() + at, units, count));
}

std::string toUtf8(const SQLWCHAR* units, std::size_t count) {
    std::string out;
    // One byte per unit is the size when every unit is ASCII; appendUtf8 grows the string further
    // as needed.
    out.reserve(count);
    appendUtf8(out, units, count);
    return out;
}

}  // namespace db::odbc
