#pragma once

#include "report/PrintedPage.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>

#include <array>
#include <vector>

namespace report {

// Writes printed pages into a PDF file as they come, each page's content compressed on its own;
// only the places of the objects written are kept. Text is set in the report font, of which the
// file carries the glyphs it uses (a subset, cut by HarfBuzz), with a map back to Unicode, so that
// any name prints as written and its text can be searched and copied. Nothing is left under the
// path unless the whole file was written: it is written beside it under another name, then
// renamed. Failures throw std::runtime_error.
class PdfWriter {
public:
    PdfWriter(const QString& path, const QString& title, const QDateTime& created);

    void addPage(const PrintedPage& page);
    void finish();

private:
    // The glyphs of one face that the pages use, with the character each stands for.
    struct Used {
        std::vector<char32_t> characters;  // by glyph; 0 where unused
    };

    QByteArray content(const PrintedPage& page);
    void writeFont(Face face);
    int beginObject();
    int writeStream(const QByteArray& data, const QByteArray& entries);
    void write(const QByteArray& bytes);
    [[noreturn]] void fail(const QString& reason) const;

    QString path_;
    QSaveFile file_;
    qint64 written_ = 0;
    std::vector<qint64> offsets_;  // by object number; 0 is not an object
    std::vector<int> pages_;
    std::array<Used, 2> used_;
};

}  // namespace report
