#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace report {

enum class Face { Regular, Bold };

// One face of the report font, Liberation Sans, whose widths are Helvetica's: report files measure
// their columns in Helvetica's digits. It is read from the TrueType file that fontconfig finds,
// so the layout, the screen and the PDF all use the same glyphs and widths on every machine that
// has the font package.
class FontFace {
public:
    using Glyph = std::uint16_t;

    // Loaded on first use; throws std::runtime_error when no TrueType file of the face is found.
    static const FontFace& of(Face face);

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    QString family() const { return family_; }
    // The PostScript name, for the PDF.
    QByteArray postScriptName() const { return postScriptName_; }

    // Calls f(glyph, character) for each character of the text, composed (NFC); a character the
    // face lacks is set as '?'.
    template <typename F>
    void forEachGlyph(QStringView text, F&& f) const {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            if (u < 0x300) {
                const Glyph g = bmp_[u];
                f(g, g == question_ ? U'?' : char32_t{u});
                continue;
            }
            forEachWide(text.mid(i), f);
            return;
        }
    }
    // The advance of a glyph in thousandths of the font size.
    double advance(Glyph g) const { return g < advances_.size() ? advances_[g] : 0; }

    // In thousandths of the font size, as a PDF font descriptor gives them.
    struct Metrics {
        int ascent, descent, capHeight;
        int box[4];
    };
    const Metrics& metrics() const { return metrics_; }
    int glyphCount() const { return static_cast<int>(advances_.size()); }

    // The face cut down to the glyphs given, each keeping its number: a TrueType file to embed.
    QByteArray subset(const std::vector<Glyph>& glyphs) const;

private:
    explicit FontFace(Face face);
    std::pair<Glyph, char32_t> lookUp(char32_t c) const;

    // Past the first characters, where a text may hold surrogate pairs and decomposed accents.
    template <typename F>
    void forEachWide(QStringView text, F& f) const {
        const QString composed = text.toString().normalized(QString::NormalizationForm_C);
        for (const char32_t c : composed.toUcs4()) {
            const auto [glyph, shown] = lookUp(c);
            f(glyph, shown);
        }
    }

    struct Handles;
    std::unique_ptr<Handles> handles_;
    QString family_;
    QByteArray postScriptName_;
    std::vector<Glyph> bmp_;  // by character, up to U+FFFF; the '?' glyph where the face has none
    Glyph question_ = 0;
    std::vector<double> advances_;  // by glyph
    Metrics metrics_{};
};

}  // namespace report
