#pragma once

#include "report/PrintedPage.h"

class QPainter;

namespace report {

// Paints the page in points, with the origin at the sheet's top-left corner, in the report font;
// should the toolkit set a text wider than the layout measured it (another font standing in), it
// is narrowed to the layout's width, so that the screen and the printer show what the PDF shows.
void paintPrintedPage(const PrintedPage& page, QPainter& painter);

}  // namespace report
