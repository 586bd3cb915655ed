#pragma once

#include "db/RecordSet.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class QIODevice;

namespace ui {

// One column of an export: its heading, and the record set's field behind it (none writes an
// empty column, as the grid shows one).
struct CsvColumn {
    QString heading;
    std::optional<std::size_t> field;
};

// A text that a spreadsheet would run as a formula: it starts with '=', '+', '-', '@', a tab or a
// carriage return, and is not simply a number such as "-75.50". Written with an apostrophe before
// it, which a spreadsheet takes as the mark of a text and does not show.
template <typename Char>
bool runsAsFormula(std::basic_string_view<Char> text) {
    if (text.empty()) return false;
    const Char first = text.front();
    if (first == '=' || first == '@' || first == '\t' || first == '\r') return true;
    if (first != '+' && first != '-') return false;
    bool digit = false;
    for (const Char c : text.substr(1)) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',')
            return true;
    }
    return !digit;
}

// Writes every row of a record set as CSV (RFC 4180): UTF-8 after a byte-order mark (which
// spreadsheets on Windows need to read it as UTF-8), a heading line, lines ended by CR LF.
// Values are exact text: integers and decimals with every digit of their scale, floats in the
// shortest form that reads back the same, dates yyyy-mm-dd, date-times yyyy-mm-dd hh:mm:ss with
// any fraction of a second. A null is an empty field and empty text is "", so the two read back
// apart; a field holding a comma, a quote or a line break is quoted, its quotes doubled. A text
// that would run as a formula is quoted with an apostrophe before it (see runsAsFormula).
// It streams: a block at a time goes to the device, and `progress` learns the rows written after
// each; its false stops the writing. Returns false when stopped; throws std::runtime_error with
// the device's error when a write fails.
bool writeCsv(const db::RecordSet& records, const std::vector<CsvColumn>& columns, QIODevice& out,
              const std::function<bool(std::size_t rowsWritten)>& progress = {});

}  // namespace ui
