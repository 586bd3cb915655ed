/*
 * Loads each face of the report font once, from the TrueType file fontconfig matches, and derives
 * what layout and PDF output need: glyph advances in thousandths of the font size, a
 * character-to-glyph table up to U+FFFF, the PostScript name and the font descriptor's metrics.
 * The HarfBuzz face and font stay alive in Handles for the object's life, because lookUp asks the
 * font about characters past the table and subset cuts the face down for embedding. Each failure
 * to find, read or use the font throws std::runtime_error with one message form.
 */
#include "report/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <QByteArray>

#include <cmath>
#include <stdexcept>

namespace report {

namespace {

constexpr const char* kFamily = "Liberation Sans";

// Lets unique_ptr release HarfBuzz and fontconfig objects through their own destroy functions.
template <typename T, void (*Destroy)(T*)>
struct Deleter {
    void operator()(T* p) const { Destroy(p); }
};
template <typename T, void (*Destroy)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Destroy>>;

using Blob = Owned<hb_blob_t, hb_blob_destroy>;
using HbFace = Owned<hb_face_t, hb_face_destroy>;
using HbFont = Owned<hb_font_t, hb_font_destroy>;
using Pattern = Owned<FcPattern, FcPatternDestroy>;

struct Found {
    QByteArray file;
    int index = 0;
    QString family;
};

// The file fontconfig would give a program asking for the face, as TrueType: a PDF embeds
// TrueType outlines as they are.
Found findFile(Face face) {
    const Pattern wanted(FcPatternCreate());
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    FcPatternAddInteger(wanted.get(), FC_WEIGHT, face == Face::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddString(wanted.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    // Both substitution steps must run before matching, so the match sees the same defaults any
    // fontconfig client would get.
    const Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    Found found;
    // An empty file name tells the constructor nothing usable was found; the family is checked
    // there, since fontconfig may match a different family.
    if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) {
        found.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.index);
        if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch)
            found.family = QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    return found;
}

[[noreturn]] void missing(const QString& why) {
    throw std::runtime_error(QStringLiteral("The report font %1 cannot be used: %2.")
                                 .arg(QLatin1String(kFamily), why)
                                 .toStdString());
}

}  // namespace

struct FontFace::Handles {
    HbFace face;
    HbFont font;
};

FontFace::~FontFace() = default;

// Function-local statics: each face is built on its first request only; if its construction
// throws, the next call tries again.
const FontFace& FontFace::of(Face face) {
    static const FontFace regular(Face::Regular);
    static const FontFace bold(Face::Bold);
    return face == Face::Bold ? bold : regular;
}

FontFace::FontFace(Face face) : handles_(std::make_unique<Handles>()) {
    const Found found = findFile(face);
    // Another family would set the reports at other widths than their files were measured in.
    if (found.file.isEmpty() || found.family.compare(QLatin1String(kFamily), Qt::CaseInsensitive) != 0)
        missing(QStringLiteral("fontconfig finds no TrueType file of it (Debian package fonts-liberation2)"));
    const Blob blob(hb_blob_create_from_file_or_fail(found.file.constData()));
    if (!blob) missing(QStringLiteral("%1 cannot be read").arg(QString::fromUtf8(found.file)));
    // The index selects the face within a file that holds several.
    handles_->face.reset(hb_face_create(blob.get(), static_cast<unsigned>(found.index)));
    hb_face_t* f = handles_->face.get();
    // A file without a glyf table keeps its outlines in another form, which the embedding can't
    // use.
    const Blob glyf(hb_face_reference_table(f, HB_TAG('g', 'l', 'y', 'f')));
    if (hb_blob_get_length(glyf.get()) == 0)
        missing(QStringLiteral("%1 holds no TrueType outlines").arg(QString::fromUtf8(found.file)));
    handles_->font.reset(hb_font_create(f));
    hb_font_t* font = handles_->font.get();
    const unsigned upem = hb_face_get_upem(f);
    // Scaling to the units per em makes HarfBuzz report positions in font units; with 2048 units,
    // an advance of 1024 becomes 500 thousandths.
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    const auto thousandths = [upem](hb_position_t v) { return static_cast<double>(v) * 1000.0 / upem; };
    const auto rounded = [&](hb_position_t v) { return static_cast<int>(std::lround(thousandths(v))); };

    family_ = found.family;
    char name[128] = {};
    unsigned size = sizeof name;
    // size goes in as the buffer's room and comes back as the length written; the zeroed buffer
    // keeps the name terminated.
    hb_ot_name_get_utf8(f, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    postScriptName_ = QByteArray(name).replace(' ', "");

    advances_.resize(hb_face_get_glyph_count(f));
    for (std::size_t g = 0; g < advances_.size(); ++g)
        advances_[g] = thousandths(hb_font_get_glyph_h_advance(font, static_cast<hb_codepoint_t>(g)));

    hb_codepoint_t q = 0;
    hb_font_get_nominal_glyph(font, '?', &q);
    question_ = static_cast<Glyph>(q);
    // Every character up to U+FFFF starts at the '?' glyph, so the loop below needs to fill in
    // only the characters the face has.
    bmp_.assign(0x10000, question_);
    hb_set_t* characters = hb_set_create();
    hb_face_collect_unicodes(f, characters);
    // The set runs in ascending order, so the loop stops at the first character past U+FFFF; those
    // are looked up on demand.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c) && c < 0x10000;) {
        hb_codepoint_t g = 0;
        // Control characters have no business on a page.
        if (c >= 0x20 && hb_font_get_nominal_glyph(font, c, &g)) bmp_[c] = static_cast<Glyph>(g);
    }
    hb_set_destroy(characters);

    hb_position_t ascent = 0, descent = 0, capHeight = 0;
    hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
    hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
    hb_ot_metrics_get_position_with_fallback(font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight);
    metrics_.ascent = rounded(ascent);
    metrics_.descent = rounded(descent);
    metrics_.capHeight = rounded(capHeight);
    // The font's box is in its head table: xMin, yMin, xMax, yMax, big-endian, from byte 36.
    const Blob head(hb_face_reference_table(f, HB_TAG('h', 'e', 'a', 'd')));
    unsigned length = 0;
    const char* data = hb_blob_get_data(head.get(), &length);
    // The box needs bytes 36 to 43, so a shorter table leaves it at zero.
    if (length >= 44)
        for (int i = 0; i < 4; ++i) {
            const auto hi = static_cast<unsigned char>(data[36 + 2 * i]);
            const auto lo = static_cast<unsigned char>(data[37 + 2 * i]);
            // The cast to a signed 16-bit value keeps the minimums negative, as the table stores
            // them.
            metrics_.box[i] = rounded(static_cast<std::int16_t>(hi << 8 | lo));
        }
}

std::pair<FontFace::Glyph, char32_t> FontFace::lookUp(char32_t c) const {
    if (c < bmp_.size()) {
        const Glyph g = bmp_[c];
        // A character shown by the '?' glyph is reported as '?', so the copied text matches what
        // is printed.
        return {g, g == question_ ? U'?' : c};
    }
    hb_codepoint_t g = 0;
    if (hb_font_get_nominal_glyph(handles_->font.get(), c, &g)) return {static_cast<Glyph>(g), c};
    return {question_, U'?'};
}

QByteArray FontFace::subset(const std::vector<Glyph>& glyphs) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) throw std::runtime_error("Out of memory while embedding the report font.");
    hb_set_t* kept = hb_subset_input_glyph_set(input);
    for (const Glyph g : glyphs) hb_set_add(kept, g);
    // Pages name glyphs by their numbers in the whole font; hinting is for screens, not paper.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    const HbFace cut(hb_subset_or_fail(handles_->face.get(), input));
    // The input is freed before the result is checked, so it is released on both paths.
    hb_subset_input_destroy(input);
    if (!cut) throw std::runtime_error("The report font could not be cut down for the PDF.");
    const Blob blob(hb_face_reference_blob(cut.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob.get(), &length);
    // The bytes are copied out before the blob is released.
    return QByteArray(data, static_cast<qsizetype>(length));
}

}  // namespace report
