#include "report/PdfWriter.h"

#include <charconv>
#include <stdexcept>

namespace report {
namespace {

// Objects written first; the pages follow, two objects each (content, page).
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kRegularFont = 3;
constexpr int kBoldFont = 4;
constexpr int kInfo = 5;
// zlib's fastest level: page contents are text, which it squeezes nearly as well as its default
// level at a fraction of the time.
constexpr int kCompression = 1;

// A number as PDF writes it: fixed, at most two decimals.
void put(QByteArray& out, qreal value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    out.append(buffer, end - buffer);
    out.append(' ');
}

void putColour(QByteArray& out, const QColor& c, const char* op) {
    put(out, c.redF());
    put(out, c.greenF());
    put(out, c.blueF());
    out.append(op).append('\n');
}

// A literal string: parentheses and backslashes escaped.
void putString(QByteArray& out, const QString& text) {
    out.append('(');
    for (const char c : toWinAnsi(text)) {
        if (c == '(' || c == ')' || c == '\\') out.append('\\');
        out.append(c);
    }
    out.append(")");
}

// A text string of the document's information: UTF-16 with its byte order mark, in hex.
QByteArray infoText(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + ">";
}

QByteArray content(const PrintedPage& page) {
    const qreal height = page.sheet.height();
    QByteArray out;
    out.reserve(8192);
    for (const PrintedPage::Fill& f : page.fills) {
        putColour(out, f.color, "rg");
        put(out, f.rect.left());
        put(out, height - f.rect.bottom());
        put(out, f.rect.width());
        put(out, f.rect.height());
        out.append("re f\n");
    }
    out.append("0 0 0 RG\n");
    for (const PrintedPage::Rule& r : page.rules) {
        put(out, r.width);
        out.append("w ");
        put(out, r.line.x1());
        put(out, height - r.line.y1());
        out.append("m ");
        put(out, r.line.x2());
        put(out, height - r.line.y2());
        out.append("l S\n");
    }
    out.append("0 0 0 rg\nBT\n");
    const TextStyle* current = nullptr;
    for (const PrintedPage::Line& line : page.lines) {
        for (const PrintedPage::Text& t : line.texts) {
            if (t.text.isEmpty()) continue;
            if (!current || current->face != t.style.face || current->points != t.style.points) {
                out.append(t.style.face == Face::Bold ? "/F2 " : "/F1 ");
                put(out, t.style.points);
                out.append("Tf\n");
                current = &t.style;
            }
            out.append("1 0 0 1 ");
            put(out, t.baseline.x());
            put(out, height - t.baseline.y());
            out.append("Tm ");
            putString(out, t.text);
            out.append(" Tj\n");
        }
    }
    out.append("ET\n");
    return out;
}

QByteArray font(const char* name) {
    return QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + name + " /Encoding /WinAnsiEncoding >>";
}

}  // namespace

PdfWriter::PdfWriter(const QString& path, const QString& title, const QDateTime& created)
    : path_(path), file_(path), offsets_(kInfo + 1, 0) {
    if (!file_.open(QIODevice::WriteOnly)) fail(file_.errorString());
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const std::pair<int, QByteArray> heads[] = {
        {kRegularFont, font("Helvetica")},
        {kBoldFont, font("Helvetica-Bold")},
        {kInfo, "<< /Title " + infoText(title) + " /Creator (Bovanel) /CreationDate (D:" +
                    created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ") >>"}};
    for (const auto& [number, body] : heads) {
        offsets_[static_cast<std::size_t>(number)] = written_;
        write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
    }
}

int PdfWriter::beginObject() {
    offsets_.push_back(written_);
    const int number = static_cast<int>(offsets_.size() - 1);
    write(QByteArray::number(number) + " 0 obj\n");
    return number;
}

void PdfWriter::write(const QByteArray& bytes) {
    if (file_.write(bytes) != bytes.size()) fail(file_.errorString());
    written_ += bytes.size();
}

void PdfWriter::fail(const QString& reason) const {
    throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path_, reason).toStdString());
}

void PdfWriter::addPage(const PrintedPage& page) {
    // qCompress puts the length in four bytes before the zlib stream that PDF reads.
    const QByteArray stream = qCompress(content(page), kCompression).mid(4);
    const int contents = beginObject();
    write("<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(stream);
    write("\nendstream\nendobj\n");
    pages_.push_back(beginObject());
    QByteArray box;
    put(box, page.sheet.width());
    put(box, page.sheet.height());
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box +
          "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> " + "/Contents " +
          QByteArray::number(contents) + " 0 R >>\nendobj\n");
}

void PdfWriter::finish() {
    QByteArray kids;
    for (const int p : pages_) kids += QByteArray::number(p) + " 0 R ";
    offsets_[kPages] = written_;
    write("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_.size()) +
          " >>\nendobj\n");
    offsets_[kCatalog] = written_;
    write("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    const qint64 xref = written_;
    QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i)
        table += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(offsets_.size()) +
          " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    if (!file_.commit()) fail(file_.errorString());
}

}  // namespace report
