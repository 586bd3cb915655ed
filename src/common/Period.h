#pragma once

#include <QString>

namespace common {

// A global period: six digits yyyymm, year 1980 to 2100, month 01 to 12. The caller passes the
// text without its surrounding blanks.
bool IsValidPeriod(const QString& period);

// The box that refuses a period.
void ReportInvalidPeriod();

// The text without leading and trailing blanks (only blanks: a tab is a character of the text).
QString TrimBlanks(const QString& text);

}  // namespace common
