/*
 * Period-stamp checks, the box that refuses a stamp, and blank trimming, none of which keeps
 * state.
 */
#include "common/Period.h"

#include "ui/Dialogs.h"

namespace common {

bool IsValidPeriod(const QString& p) {
    // Length and digits are checked before toInt, so a sign or blank never parses; 202413 passes
    // them, then fails on month 13.
    if (p.size() != 6) return false;
    for (QChar c : p)
        if (c < u'0' || c > u'9') return false;
    const int year = p.left(4).toInt();
    const int month = p.mid(4, 2).toInt();
    return year >= 1980 && year <= 2100 && month >= 1 && month <= 12;
}

void ReportInvalidPeriod() {
    ui::inform(QString("Global Period Stamp Invalid") + QChar(13) + "Required format = yyyymm",
               "Period Stamp Entry Error");
}

QString TrimBlanks(const QString& text) {
    // Text of blanks only leaves first equal to last, which gives empty text.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

}  // namespace common
