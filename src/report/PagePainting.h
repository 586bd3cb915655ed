#pragma once

#include "report/PrintedPage.h"

class QPainter;

namespace report {

// Paints the page in points, with the origin at the sheet's top-left corner. The machine's
// sans-serif font stands in for Helvetica; a text it sets wider than Helvetica would is narrowed
// to Helvetica's width, so that the screen and the printer show what the PDF shows.
void paintPrintedPage(const PrintedPage& page, QPainter& painter);

}  // namespace report
