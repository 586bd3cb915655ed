/*
 * Turns a record set into CSV text one value type at a time. Lines collect in a string block that
 * is written to the device at about 256 KiB or every 4096 rows, and after each write the progress
 * callback is asked whether to go on.
 */
#include "ui/CsvWriter.h"

#include <QIODevice>

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {
namespace {

// A block goes to the device, and progress is told, at this many bytes or rows, whichever
// comes first.
constexpr std::size_t kBlockBytes = 256 * 1024;
constexpr std::size_t kBlockRows = 4096;

void appendText(std::string& out, std::string_view text) {
    const bool formula = runsAsFormula(text);
    // Only nonempty text without a comma, quote or line break goes out bare; empty text becomes ""
    // so it reads back apart from a null, which writes nothing.
    if (!formula && !text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    // The apostrophe sits inside the quotes: =SUM(A1) is written "'=SUM(A1)".
    if (formula) out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

template <typename Number>
void appendNumber(std::string& out, Number value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendDecimal(std::string& out, db::Decimal d) {
    // Unsigned, so that the smallest int64 writes too.
    const std::uint64_t magnitude =
        d.units < 0 ? 0 - static_cast<std::uint64_t>(d.units) : static_cast<std::uint64_t>(d.units);
    char digits[24];
    const auto length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (d.units < 0) out += '-';
    if (d.scale == 0) {
        out.append(digits, length);
        return;
    }
    // The digits split at scale from the right: units -12345 with scale 2 gives -123.45, while
    // units 5 with scale 3 has too few digits and gives 0.005.
    if (length <= d.scale) {
        out += "0.";
        out.append(d.scale - length, '0');
        out.append(digits, length);
        return;
    }
    out.append(digits, length - d.scale);
    out += '.';
    out.append(digits + length - d.scale, d.scale);
}

void appendPadded(std::string& out, int value, int width) {
    char digits[12];
    const auto length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // Zeros pad up to the width: month 7 at width 2 gives 07.
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, static_cast<std::size_t>(length));
}

void appendDate(std::string& out, db::Date date) {
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    appendPadded(out, y, 4);
    out += '-';
    appendPadded(out, m, 2);
    out += '-';
    appendPadded(out, d, 2);
}

void appendValue(std::string& out, const db::RecordSet& records, std::size_t row, std::size_t col) {
    if (records.isNull(row, col)) return;
    switch (records.field(col).type) {
        case db::Type::Integer: return appendNumber(out, records.integer(row, col));
        case db::Type::Decimal: return appendDecimal(out, records.decimal(row, col));
        case db::Type::Float: return appendNumber(out, records.real(row, col));
        case db::Type::Date: return appendDate(out, records.date(row, col));
        case db::Type::DateTime: out += records.dateTime(row, col).toString(); return;
        case db::Type::Text:
        // A column of type Null is written through text.
        case db::Type::Null: return appendText(out, records.text(row, col));
    }
}

void flush(std::string& block, QIODevice& out) {
    // A short write throws, which exportCsv turns into its failure box after discarding the file.
    if (out.write(block.data(), static_cast<qint64>(block.size())) != static_cast<qint64>(block.size()))
        throw std::runtime_error(out.errorString().toStdString());
    block.clear();
}

}  // namespace

bool writeCsv(const db::RecordSet& records, const std::vector<CsvColumn>& columns, QIODevice& out,
              const std::function<bool(std::size_t)>& progress) {
    std::string block;
    block.reserve(kBlockBytes + 4096);
    // The byte-order mark comes before the heading line.
    block += "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) block += ',';
        appendText(block, columns[i].heading.toStdString());
    }
    block += "\r\n";
    const std::size_t rows = records.rowCount();
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) block += ',';
            if (columns[i].field) appendValue(block, records, row, *columns[i].field);
        }
        block += "\r\n";
        // Row index 4095 completes 4096 rows, so the block is written and progress(4096) asked
        // even when the block is small.
        if (block.size() >= kBlockBytes || (row + 1) % kBlockRows == 0) {
            flush(block, out);
            if (progress && !progress(row + 1)) return false;
        }
    }
    // The remaining lines go out and progress hears the full count; its false still makes the
    // result false.
    flush(block, out);
    return !progress || progress(rows);
}

}  // namespace ui
