#pragma once

#include "report/PrintedPage.h"

#include <QString>

class QIODevice;

namespace report {

class ReportDocument;

// A page as text, one line per printed line: its kind, then its texts joined by " | "; a bar of
// the chart ends with its length as a share of the longest. What each page shows, fitted as on
// paper, for the tests to compare with their references.
QString describePage(const PrintedPage& page);
// Every page, one after the other, an empty line between two.
QString describePages(const ReportDocument& document);

// The report as a person reads it, in plain UTF-8 text without pages: the titles, the chart as
// bars of '#', then the column captions over a rule and the lines of the body, each column as
// wide as its widest value so that every value shows whole and the columns stay aligned (in a
// monospaced font), and the footer's texts that do not count pages. Throws std::runtime_error
// with the device's error when a write fails.
void writePlainText(const ReportDocument& document, QIODevice& out);

// The report's detail rows as CSV with exact values (see ui::writeCsv): the fields that head
// its groups, then its columns.
void writeCsv(const ReportDocument& document, QIODevice& out);

}  // namespace report
