/*
 * Writes a PDF 1.4 file in one pass. The constructor writes the header and the information object;
 * addPage writes each page's compressed content and its page object as they come; finish writes
 * both fonts, the page tree, the catalog, the cross-reference table and the trailer. Each write
 * advances written_, and offsets_ keeps every object's starting byte by object number for the
 * cross-reference table. Fonts come last because content records, per face, which glyphs the pages
 * used and the first character each stood for, and only those glyphs are embedded.
 */
#include "report/PdfWriter.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace report {
namespace {

// Objects numbered first; the pages follow, two objects each (content, page), and the fonts' own
// objects come last.
constexpr int kCatalog = 1;
// Fixed numbers let each page name its parent and fonts before those objects exist; finish fills
// in their offsets.
constexpr int kPages = 2;
constexpr int kRegularFont = 3;
constexpr int kBoldFont = 4;
constexpr int kInfo = 5;
// zlib's fastest level: page contents are text, which it squeezes nearly as well as its default
// level at a fraction of the time.
constexpr int kCompression = 1;
constexpr char kHex[] = "0123456789ABCDEF";

// A number as PDF writes it: fixed, at most two decimals.
void put(QByteArray& out, qreal value) {
    // E.g. 12.5 gives "12.50 "; the trailing space separates one operand from the next.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2).ptr;
    out.append(buffer, end - buffer);
    out.append(' ');
}

// Components are 0 to 1; op selects fill ("rg") or stroke ("RG") colour.
void putColour(QByteArray& out, const QColor& c, const char* op) {
    put(out, c.redF());
    put(out, c.greenF());
    put(out, c.blueF());
    out.append(op).append('\n');
}

// Four hex digits, most significant first: 0x1A3 gives "01A3".
void putHex16(QByteArray& out, unsigned value) {
    const char digits[4] = {kHex[(value >> 12) & 0xF], kHex[(value >> 8) & 0xF], kHex[(value >> 4) & 0xF],
                            kHex[value & 0xF]};
    out.append(digits, 4);
}

// A glyph's number in a literal string: two bytes, high first; parentheses, backslashes and
// carriage returns escaped (a reader would take a bare carriage return for a line feed).
void putGlyph(QByteArray& out, unsigned glyph) {
    for (const auto byte : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)}) {
        switch (byte) {
            case '(':
            case ')':
            case '\\': out.append('\\').append(byte); break;
            case '\r': out.append("\\r", 2); break;
            default: out.append(byte);
        }
    }
}

// A text string of the document's information: UTF-16 with its byte order mark, in hex.
QByteArray infoText(const QString& text) {
    // Each UTF-16 code unit goes in as it stands, so characters past U+FFFF arrive as their
    // surrogate pairs.
    QByteArray hex = "<FEFF";
    for (const QChar c : text) putHex16(hex, c.unicode());
    return hex + ">";
}

QByteArray ref(int object) {
    return QByteArray::number(object) + " 0 R";
}

int fontObject(Face face) {
    return face == Face::Bold ? kBoldFont : kRegularFont;
}

// A name for the subset, as PDF wants it: six capitals and a plus before the font's own name.
QByteArray subsetName(const FontFace& font, const std::vector<FontFace::Glyph>& glyphs) {
    // The tag depends only on the glyph set, so the same glyphs always give the same subset name.
    std::uint32_t hash = 2166136261u;
    for (const FontFace::Glyph g : glyphs) hash = (hash ^ g) * 16777619u;
    QByteArray tag;
    for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
    return tag + '+' + font.postScriptName();
}

// Each glyph's width, in runs of consecutive glyphs: [first [w w …] first [w …] …].
QByteArray widths(const FontFace& font, const std::vector<FontFace::Glyph>& glyphs) {
    // E.g. glyphs 3, 4 and 7 give "[3 [w3 w4 ] 7 [w7 ]]"; with no glyphs the result is "[]".
    QByteArray out = "[";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (i == 0 || glyphs[i] != glyphs[i - 1] + 1) {
            if (i > 0) out += "] ";
            out += QByteArray::number(glyphs[i]) + " [";
        }
        put(out, font.advance(glyphs[i]));
    }
    if (!glyphs.empty()) out += "]";
    return out + "]";
}

// The characters behind the glyphs, for searching and copying the text.
QByteArray toUnicode(const std::vector<FontFace::Glyph>& glyphs, const std::vector<char32_t>& characters) {
    // Codes are two bytes, matching the glyph numbers that putGlyph writes.
    QByteArray map =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a block.
    for (std::size_t first = 0; first < glyphs.size(); first += 100) {
        // 250 glyphs give blocks of 100, 100 and 50 entries.
        const std::size_t end = std::min(glyphs.size(), first + 100);
        map += QByteArray::number(static_cast<qulonglong>(end - first)) + " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            map += '<';
            putHex16(map, glyphs[i]);
            map += "> <";
            const char32_t c = characters[glyphs[i]];
            // Characters past U+FFFF are written as a surrogate pair: U+1F600 gives D83D DE00.
            if (c > 0xFFFF) {
                putHex16(map, 0xD800 + ((c - 0x10000) >> 10));
                putHex16(map, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                putHex16(map, c);
            }
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

// Each face's table holds one character per glyph number, 0 meaning unused; offsets_ reserves
// slots 0 to 5 for the fixed objects. A missing font throws before the file is opened.
PdfWriter::PdfWriter(const QString& path, const QString& title, const QDateTime& created)
    : path_(path), file_(path), offsets_(kInfo + 1, 0) {
    for (const Face face : {Face::Regular, Face::Bold})
        used_[static_cast<std::size_t>(face)].characters.assign(
            static_cast<std::size_t>(FontFace::of(face).glyphCount()), 0);
    if (!file_.open(QIODevice::WriteOnly)) fail(file_.errorString());
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The information object goes out first, at its fixed number, so its offset is known from the
    // start.
    offsets_[kInfo] = written_;
    write("5 0 obj\n<< /Title " + infoText(title) + " /Creator (Bovanel) /CreationDate (D:" +
          created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ") >>\nendobj\n");
}

// An object's number is its index in offsets_, which holds the byte where it begins.
int PdfWriter::beginObject() {
    offsets_.push_back(written_);
    const int number = static_cast<int>(offsets_.size() - 1);
    write(QByteArray::number(number) + " 0 obj\n");
    return number;
}

int PdfWriter::writeStream(const QByteArray& data, const QByteArray& entries) {
    // qCompress puts the length in four bytes before the zlib stream that PDF reads.
    const QByteArray stream = qCompress(data, kCompression).mid(4);
    // The stream object is numbered after the data is compressed, so its /Length can be given
    // directly.
    const int number = beginObject();
    write("<< /Length " + QByteArray::number(stream.size()) + " /Filter /FlateDecode" + entries +
          " >>\nstream\n");
    write(stream);
    write("\nendstream\nendobj\n");
    return number;
}

void PdfWriter::write(const QByteArray& bytes) {
    // A short write throws; written_ counts only bytes actually written, and the cross-reference
    // offsets rely on it.
    if (file_.write(bytes) != bytes.size()) fail(file_.errorString());
    written_ += bytes.size();
}

void PdfWriter::fail(const QString& reason) const {
    throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path_, reason).toStdString());
}

QByteArray PdfWriter::content(const PrintedPage& page) {
    // PDF measures y upward from the sheet's foot, the page downward from its top, so each y
    // becomes height minus y.
    const qreal height = page.sheet.height();
    QByteArray out;
    out.reserve(16384);
    for (const PrintedPage::Fill& f : page.fills) {
        putColour(out, f.color, "rg");
        put(out, f.rect.left());
        // A rectangle is given by its lower-left corner, which is the page rectangle's bottom.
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
            // Tf is written only when the face or size changes; /F1 and /F2 match the font
            // resources addPage gives each page.
            if (!current || current->face != t.style.face || current->points != t.style.points) {
                out.append(t.style.face == Face::Bold ? "/F2 " : "/F1 ");
                put(out, t.style.points);
                out.append("Tf\n");
                current = &t.style;
            }
            // Each text sets its position afresh through Tm, so no earlier text affects where it
            // stands.
            out.append("1 0 0 1 ");
            put(out, t.baseline.x());
            put(out, height - t.baseline.y());
            out.append("Tm (");
            std::vector<char32_t>& used = used_[static_cast<std::size_t>(t.style.face)].characters;
            FontFace::of(t.style.face).forEachGlyph(t.text, [&](FontFace::Glyph g, char32_t c) {
                putGlyph(out, g);
                // The first character seen for a glyph is the one the ToUnicode map reports for
                // it.
                if (used[g] == 0) used[g] = c;
            });
            out.append(") Tj\n");
        }
    }
    out.append("ET\n");
    return out;
}

void PdfWriter::addPage(const PrintedPage& page) {
    // The content stream is written before the page object that refers to it; pages_ keeps the
    // page numbers for the page tree's Kids.
    const int contents = writeStream(content(page), {});
    pages_.push_back(beginObject());
    QByteArray box;
    put(box, page.sheet.width());
    put(box, page.sheet.height());
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box +
          "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + ref(contents) + " >>\nendobj\n");
}

// A Type 0 font over the subset, its glyphs named by their numbers in the whole font.
void PdfWriter::writeFont(Face face) {
    const FontFace& font = FontFace::of(face);
    const std::vector<char32_t>& characters = used_[static_cast<std::size_t>(face)].characters;
    std::vector<FontFace::Glyph> glyphs;
    // Scanning by glyph number gives the glyphs in ascending order, which widths needs to group
    // consecutive runs.
    for (std::size_t g = 0; g < characters.size(); ++g)
        if (characters[g] != 0) glyphs.push_back(static_cast<FontFace::Glyph>(g));
    const QByteArray name = "/" + subsetName(font, glyphs);

    // The subset keeps the original glyph numbers, so the /Identity CIDToGIDMap and the codes
    // written on the pages still match.
    const QByteArray subset = font.subset(glyphs);
    const int file = writeStream(subset, " /Length1 " + QByteArray::number(subset.size()));
    const FontFace::Metrics& m = font.metrics();
    const int descriptor = beginObject();
    write("<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [" +
          QByteArray::number(m.box[0]) + ' ' + QByteArray::number(m.box[1]) + ' ' +
          QByteArray::number(m.box[2]) + ' ' + QByteArray::number(m.box[3]) + "] /ItalicAngle 0 /Ascent " +
          QByteArray::number(m.ascent) + " /Descent " + QByteArray::number(m.descent) + " /CapHeight " +
          QByteArray::number(m.capHeight) + " /StemV " + (face == Face::Bold ? "140" : "80") +
          " /FontFile2 " + ref(file) + " >>\nendobj\n");
    const int descendant = beginObject();
    write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
          ref(descriptor) + " /CIDToGIDMap /Identity /W " + widths(font, glyphs) + " >>\nendobj\n");
    const int unicode = writeStream(toUnicode(glyphs, characters), {});
    // The Type 0 font takes its fixed number 3 or 4, recorded at the byte where it starts, after
    // all of its parts.
    offsets_[static_cast<std::size_t>(fontObject(face))] = written_;
    write(QByteArray::number(fontObject(face)) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont " + name +
          " /Encoding /Identity-H /DescendantFonts [" + ref(descendant) + "] /ToUnicode " + ref(unicode) +
          " >>\nendobj\n");
}

// Order matters: the fonts need every page's glyphs, and the cross-reference table needs every
// object's offset.
void PdfWriter::finish() {
    writeFont(Face::Regular);
    writeFont(Face::Bold);
    QByteArray kids;
    for (const int p : pages_) kids += ref(p) + ' ';
    offsets_[kPages] = written_;
    write("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_.size()) +
          " >>\nendobj\n");
    offsets_[kCatalog] = written_;
    write("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    const qint64 xref = written_;
    // Entry 0 is the free head; each entry is 20 bytes, a ten-digit zero-padded offset, generation
    // 0 and "n".
    QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i)
        table += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(offsets_.size()) +
          " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    // Failing to commit throws, like any failed write.
    if (!file_.commit()) fail(file_.errorString());
}

}  // namespace report
