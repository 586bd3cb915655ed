#pragma once

#include "report/PrintedPage.h"

#include <QString>

namespace report {

class ReportDocument;

// A page as text, one line per printed line: its kind, then its texts joined by " | "; a bar of
// the chart ends with its length as a share of the longest. What each page says, for reading,
// comparing and mailing.
QString describePage(const PrintedPage& page);
// Every page, one after the other, an empty line between two.
QString describePages(const ReportDocument& document);

}  // namespace report
