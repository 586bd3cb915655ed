#pragma once

#include "db/RecordSet.h"
#include "ui/CsvWriter.h"

#include <QString>

#include <vector>

class QWidget;

namespace ui {

// Exports of at least this many rows show their progress, with a Cancel button, from the start.
constexpr std::size_t kExportProgressRows = 20'000;

// Writes the record set as CSV into `path` (see writeCsv). The file appears whole or not at all:
// the rows go to a temporary file beside it, which takes the name only once complete, so a
// failure or a cancel leaves no partial file and an older file of that name as it was. A
// failure shows a box titled "Export to CSV" naming the file and the reason. Returns true when
// the file was written.
bool exportCsv(const QString& path, const db::RecordSet& records, const std::vector<CsvColumn>& columns,
               QWidget* parent = nullptr);

}  // namespace ui
