#pragma once

#include "ui/PagedDocument.h"

#include <QString>

#include <utility>
#include <vector>

class QPrinter;

namespace ui {

// Pages from first to last, counted from 0.
using PageRange = std::pair<int, int>;

// The pages a printer was set up to print (all, a range list or one current page), clipped to the
// document.
std::vector<PageRange> chosenPages(const QPrinter& printer, int pageCount, int currentPage);

// Both paint one page after the other under the busy pointer, letting pending events run now and
// then so that the windows repaint, and throw std::runtime_error on failure.
void printPages(const PagedDocument& document, QPrinter& printer, const std::vector<PageRange>& pages);
// Nothing is left under path unless the whole file was written: it is written beside it under
// another name, then renamed.
void writePdf(const PagedDocument& document, const QString& path);

}  // namespace ui
