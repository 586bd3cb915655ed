#pragma once

#include "report/PrintedPage.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>

#include <vector>

namespace report {

// Writes printed pages into a PDF file as they come, each page's content compressed on its own;
// only the places of the objects written are kept. Text is set in the PDF's standard Helvetica
// fonts, which every reader has, so the file carries no font. Nothing is left under the path
// unless the whole file was written: it is written beside it under another name, then renamed.
// Failures throw std::runtime_error.
class PdfWriter {
public:
    PdfWriter(const QString& path, const QString& title, const QDateTime& created);

    void addPage(const PrintedPage& page);
    void finish();

private:
    int beginObject();
    void write(const QByteArray& bytes);
    [[noreturn]] void fail(const QString& reason) const;

    QString path_;
    QSaveFile file_;
    qint64 written_ = 0;
    std::vector<qint64> offsets_;  // by object number; 0 is not an object
    std::vector<int> pages_;
};

}  // namespace report
