#pragma once

#include <unicode/ucol.h>

#include <string>

namespace server {

// The tailoring of ICU's root collation that orders text as the CHAR and VARCHAR columns of SQL
// Server's default collation do: the blank and ASCII's punctuation and symbols before the digits,
// in the order of their codes (the root would put '-' before '\''). At secondary strength, with
// composed and decomposed accents alike.
inline std::u16string collationRules() {
    std::u16string rules = u"&[before 1]0";
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) continue;
        // Each character quoted; the quote itself is written twice.
        rules += u'<';
        if (c == u'\'') {
            rules += u"''";
        } else {
            rules += u'\'';
            rules += c;
            rules += u'\'';
        }
    }
    return rules;
}

inline constexpr UColAttributeValue kCollationStrength = UCOL_SECONDARY;

}  // namespace server
