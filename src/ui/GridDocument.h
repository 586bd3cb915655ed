#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QTextDocument>

#include <memory>

namespace ui {

// A table's rows and columns as shown, laid out for printing: the caption, then a header row
// that repeats on every page, then each row with its column's alignment. Column widths keep
// the proportions of the widths given in pixels.
std::unique_ptr<QTextDocument> gridDocument(const QString& caption, const QAbstractItemModel& model,
                                            const QList<int>& widths);

}  // namespace ui
