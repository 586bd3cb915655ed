#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <string>

// The named display formats of the windows. Every numeric pattern rounds half away from zero,
// uses the locale's thousands separator and decimal point, and shows null as empty text.
// Money stays exact: decimals are formatted from their integer units, never through a double.
namespace ui {

enum class Pattern {
    General,               // "": the value's own form; decimals without trailing zeros, dates mm/dd/yyyy
    Currency,              // "Currency": the locale's currency format, two decimals ($1,234.50, -$1,234.50)
    DollarsCents,          // "$#,###,###,###.00": $1,234.50, $.50, $.00, -$1,234.50
    DollarsOptionalCents,  // "$#,###,###,###.##": $1,234.5, $1,234., $.
    WholeNumber,           // "###,###,###": 1,235 for 1234.5; empty for whatever rounds to 0
    Count,                 // "#,##0": counts and other numbers grouped by thousands with the decimals
                           // they have: 1,808, 0, 1,234.5
    Date,                  // "mm/dd/yyyy": 03/07/2001; a date and time shows its date
};

// Names match without regard to letter case; "" is General. Throws std::invalid_argument for others.
Pattern patternNamed(QStringView name);

// Text under a numeric pattern is read as an amount first ("$1,234.50", "(1,234.50)", "1234.5"),
// so an already formatted text formats to itself; text that is no amount shows unchanged.
// Text under "mm/dd/yyyy" is read as yyyy-mm-dd. Values of other kinds show their General form.
QString formatValue(const db::Value& value, Pattern pattern, const QLocale& locale = QLocale());

// The same text as formatValue(records.value(row, col), …), read straight from the typed column.
QString formatCell(const db::RecordSet& records, std::size_t row, std::size_t col, Pattern pattern,
                   const QLocale& locale = QLocale());

// The patterns of amounts of money: "Currency" and the two dollar patterns.
bool isAmount(Pattern pattern);
// An amount under a money pattern with every decimal it has: as formatValue shows it when two
// decimals hold it exactly ($1,234.50), else with more ($1,234.5025). Other patterns: formatValue.
QString exactAmountText(db::Decimal amount, Pattern pattern, const QLocale& locale = QLocale());
// A cell read as the numeric patterns read it: numbers as they are, text that is an amount, a
// float to the ten-thousandth; none for null, dates and other text.
std::optional<db::Decimal> cellAmount(const db::RecordSet& records, std::size_t row, std::size_t col,
                                      const QLocale& locale = QLocale());

// A count as the windows show it where no format is named: "#,##0", grouped by thousands (1,808).
QString countText(qint64 count, const QLocale& locale = QLocale());

// The organisation's format of numbers and amounts, the same for every user whatever the desktop's
// locale says: the data is in the organisation's one currency. That of the locale the server's
// settings name (QLocale's name, "en_CA"), else the United States': $ and grouping by commas.
QLocale organisationLocale(const std::string& named = {});

}  // namespace ui
