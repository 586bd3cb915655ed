/*
 * Gives SQLite SQL Server's default text order and its LIKE, both built on one ICU collator shared
 * by the whole process. root() builds that collator on first use: it opens the tailoring compiled
 * at build time, or compiles the rules should this ICU reject the image, then ranks the 128 ASCII
 * codes under it. compareText trims trailing blanks, compares texts made only of ranked ASCII by
 * those ranks, and hands any other text to ICU; the SQLite collation calls it. like() reads the
 * pattern into elements over code points, matches literals by case folding, and matches set ranges
 * through compareText.
 */
#include "server/Collation.h"

#include "db/Error.h"
#include "server/CollationRules.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The compiled tailoring (made by CollationImage.cpp when building).
extern const unsigned char kCollationImage[];
extern const std::size_t kCollationImageSize;

namespace {

// ICU's root collation at secondary strength (base letters first, then accents; letter case is a
// third level, which secondary strength leaves out), tailored as collationRules() says.
//
// Texts of printable ASCII alone, most of what the server compares, go by each character's rank
// in that order instead: ICU gives such a character one primary weight and no other, so ranking
// them compares as ICU does.
struct Root {
    UCollator* base = nullptr;
    UCollator* collator = nullptr;
    // Codes the collation holds equal, such as 'a' and 'A', share one rank.
    std::array<std::uint8_t, 128> rank{};  // 0: ignorable, left to ICU
};

// The tailoring as the build compiled it; compiled here only should this ICU not read that.
UCollator* tailored(UCollator* base) {
    // The build-time image is opened with the root collator as its base. Should that fail, the
    // rules are compiled here as CollationImage.cpp compiles them, and nullptr comes back if that
    // fails too.
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator =
        ucol_openBinary(kCollationImage, static_cast<int32_t>(kCollationImageSize), base, &status);
    if (U_SUCCESS(status)) return collator;
    const std::u16string rules = collationRules();
    UParseError where{};
    status = U_ZERO_ERROR;
    collator = ucol_openRules(rules.data(), static_cast<int32_t>(rules.size()), UCOL_ON, kCollationStrength,
                              &where, &status);
    return U_SUCCESS(status) ? collator : nullptr;
}

Root makeRoot() {
    Root root;
    UErrorCode status = U_ZERO_ERROR;
    root.base = ucol_open("", &status);
    root.collator = U_SUCCESS(status) ? tailored(root.base) : nullptr;
    if (!root.collator)
        throw db::Error("The text collation cannot be opened: ICU's root collation is missing.");
    // Strength and normalization are set here whether the collator came from the image or from the
    // rules.
    ucol_setStrength(root.collator, kCollationStrength);
    ucol_setAttribute(root.collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    // Sorts the 128 ASCII codes by the collator; stable_sort keeps equal codes in code order. Each
    // distinct weight then gets the next rank from 1, while codes equal to the empty text are
    // ignorable and keep rank 0.
    std::vector<char> ascii(128);
    std::iota(ascii.begin(), ascii.end(), '\0');
    const auto order = [&](char a, char b) {
        UErrorCode s = U_ZERO_ERROR;
        return ucol_strcollUTF8(root.collator, &a, 1, &b, 1, &s);
    };
    std::stable_sort(ascii.begin(), ascii.end(), [&](char a, char b) { return order(a, b) == UCOL_LESS; });
    std::uint8_t rank = 0;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char c = ascii[i];
        if (ucol_strcollUTF8(root.collator, &c, 1, "", 0, &s) == UCOL_EQUAL) continue;
        // rank == 0 gives the first ranked code 1; a later code takes a new rank only when it
        // sorts after the code before it, so 'A' gets the rank of 'a'.
        if (rank == 0 || order(ascii[i - 1], c) != UCOL_EQUAL) ++rank;
        root.rank[static_cast<unsigned char>(c)] = rank;
    }
    return root;
}

const Root& root() {
    // Built once, on the first call. If makeRoot throws, it stays unbuilt and the next call tries
    // again.
    static const Root r = makeRoot();
    return r;
}

// Only the blank counts; a trailing tab still takes part in the comparison.
std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int byIcu(const Root& r, std::string_view a, std::string_view b) {
    // ICU takes int32_t lengths, so longer texts go by byte order, as do texts ICU fails on.
    if (a.size() <= INT32_MAX && b.size() <= INT32_MAX) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = ucol_strcollUTF8(r.collator, a.data(), static_cast<int32_t>(a.size()),
                                                         b.data(), static_cast<int32_t>(b.size()), &status);
        if (U_SUCCESS(status)) return result;
    }
    // What ICU cannot read is ordered by its bytes, so that the order stays total.
    return a.compare(b);
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite's collation callback, given byte lengths and texts that are not NUL-terminated, hence
    // the string_views.
    return compareText({static_cast<const char*>(a), static_cast<std::size_t>(lengthA)},
                       {static_cast<const char*>(b), static_cast<std::size_t>(lengthB)});
}

// A LIKE pattern as SQL Server reads it: each element matches one character, or any run of them.
struct Element {
    enum class Kind { Literal, One, Any, Set } kind = Kind::Literal;
    UChar32 character = 0;  // a literal's, folded
    bool negated = false;
    std::vector<std::pair<UChar32, UChar32>> ranges;  // a set's characters and ranges
};

// Each malformed sequence becomes U+FFFD, so a stray byte still takes one position in a pattern or
// a text. Only the first INT32_MAX bytes are read.
std::vector<UChar32> codePoints(std::string_view text) {
    std::vector<UChar32> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? 0xFFFD : c);
    }
    return out;
}

UChar32 folded(UChar32 c) {
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

std::string utf8Of(UChar32 c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    // A code point U8_APPEND cannot encode gives the empty text.
    U8_APPEND(bytes, length, U8_MAX_LENGTH, c, error);
    return error ? std::string() : std::string(bytes, static_cast<std::size_t>(length));
}

// An escape makes the next character a literal; an escape at the very end is read as if there were
// no ESCAPE. A run of % becomes one Any, and [ opens a set only when a ] follows somewhere;
// otherwise it is a literal. Example: '%%a_[^0-9]' gives Any, 'a', One, and a negated set holding
// the range 0 to 9.
std::vector<Element> parsePattern(const std::vector<UChar32>& p, std::optional<UChar32> escape) {
    std::vector<Element> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Element e;
        const UChar32 c = p[i];
        if (escape && c == *escape && i + 1 < p.size()) {
            e.character = folded(p[++i]);
        } else if (c == '%') {
            if (!out.empty() && out.back().kind == Element::Kind::Any) continue;
            e.kind = Element::Kind::Any;
        } else if (c == '_') {
            e.kind = Element::Kind::One;
        } else if (c == '[' &&
                   std::find(p.begin() + static_cast<std::ptrdiff_t>(i) + 1, p.end(), ']') != p.end()) {
            e.kind = Element::Kind::Set;
            std::size_t j = i + 1;
            if (p[j] == '^') {
                e.negated = true;
                ++j;
            }
            for (; p[j] != ']'; ++j) {
                UChar32 from = p[j];
                if (escape && from == *escape && p[j + 1] != ']') from = p[++j];
                // A '-' makes a range only when a character other than ']' follows it, so in [a-]
                // the '-' is a member of its own.
                if (p[j + 1] == '-' && p[j + 2] != ']' && j + 2 < p.size()) {
                    e.ranges.emplace_back(from, p[j + 2]);
                    j += 2;
                } else {
                    e.ranges.emplace_back(from, from);
                }
            }
            i = j;
        } else {
            e.character = folded(c);
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool inSet(const Element& e, UChar32 c) {
    const std::string text = utf8Of(c);
    bool in = false;
    for (const auto& [from, to] : e.ranges) {
        in = from == to ? folded(from) == folded(c)
                        : compareText(utf8Of(from), text) <= 0 && compareText(text, utf8Of(to)) <= 0;
        if (in) break;
    }
    // A negated set flips the result: [^a] matches any character but a and A.
    return in != e.negated;
}

bool matchesOne(const Element& e, UChar32 c) {
    switch (e.kind) {
        case Element::Kind::Literal: return e.character == folded(c);
        case Element::Kind::One: return true;
        case Element::Kind::Set: return inSet(e, c);
        case Element::Kind::Any: break;
    }
    // matches handles Any itself, so Any never reaches here.
    return false;
}

// Every element but Any takes one character, so the last Any met is the only point to go back to.
bool matches(const std::vector<Element>& pattern, const std::vector<UChar32>& text, std::size_t length) {
    // star is the pattern index of the last Any met, and starText the text position it was last
    // tried from. On a mismatch, the Any takes one more character and matching resumes after it.
    // Example: 'a%c' against 'abc' fails 'c' at 'b', then retries with the Any holding 'b' and
    // succeeds.
    std::size_t p = 0, t = 0;
    std::optional<std::size_t> star;
    std::size_t starText = 0;
    while (t < length) {
        if (p < pattern.size() && pattern[p].kind == Element::Kind::Any) {
            star = p++;
            starText = t;
        } else if (p < pattern.size() && matchesOne(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star) {
            p = *star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == Element::Kind::Any) ++p;
    return p == pattern.size();
}

std::string_view textOf(sqlite3_value* v) {
    // A null pointer from sqlite3_value_text reads as the empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// like(PATTERN, TEXT[, ESCAPE]), as SQLite calls it for TEXT LIKE PATTERN [ESCAPE E]. Trailing
// blanks of the text are ignored, as SQL Server's LIKE does for its CHAR columns.
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Any NULL argument makes the result NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::optional<UChar32> escape;
    if (argc == 3) {
        const std::vector<UChar32> e = codePoints(textOf(argv[2]));
        // ESCAPE must be exactly one code point; '' or 'ab' is an error.
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.front();
    }
    // SQLite passes the pattern first and the text second.
    const std::vector<Element> pattern = parsePattern(codePoints(textOf(argv[0])), escape);
    const std::vector<UChar32> text = codePoints(textOf(argv[1]));
    // The text is matched whole, then again without its trailing blanks. 'abc  ' LIKE 'abc' is
    // true by the second match, 'abc ' LIKE 'abc_' by the first. The pattern's own blanks stay.
    std::size_t trimmed = text.size();
    while (trimmed > 0 && text[trimmed - 1] == ' ') --trimmed;
    sqlite3_result_int(ctx, matches(pattern, text, text.size()) ||
                                (trimmed < text.size() && matches(pattern, text, trimmed)));
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
    // While every byte of both texts has a nonzero rank, the first differing rank decides; with no
    // difference, the shorter text sorts first. Any byte ranked 0, or at or above 128, sends both
    // texts to ICU. Example: 'abc' against 'ABD' differs first at c and D, giving -1, and 'AB'
    // equals 'ab  ' once the blanks go.
    const Root& r = root();
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    const std::size_t shorter = std::min(a.size(), b.size());
    int first = 0;  // the first difference of ranks
    bool plain = true;
    for (std::size_t i = 0; i < shorter && plain; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        const std::uint8_t ra = ca < 128 ? r.rank[ca] : 0, rb = cb < 128 ? r.rank[cb] : 0;
        plain = ra != 0 && rb != 0;
        if (first == 0 && ra != rb) first = ra < rb ? -1 : 1;
    }
    // The longer text's tail must be plain too, or ICU decides.
    for (std::string_view rest : {a.substr(shorter), b.substr(shorter)})
        for (std::size_t i = 0; i < rest.size() && plain; ++i) {
            const auto c = static_cast<unsigned char>(rest[i]);
            plain = c < 128 && r.rank[c] != 0;
        }
    if (!plain) return byIcu(r, a, b);
    if (first != 0) return first;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void registerCollation(sqlite3* db) {
    // Builds the collator before anything is registered, so an ICU failure throws db::Error here
    // rather than in a later comparison.
    root();
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // like is registered for two and three arguments, which replaces SQLite's own LIKE and LIKE
    // ... ESCAPE. SQLITE_DETERMINISTIC lets it appear in CHECK constraints and index expressions.
    if (sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "like", 2, flags, nullptr, like, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "like", 3, flags, nullptr, like, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        throw db::Error(sqlite3_errmsg(db));
}

}  // namespace server
