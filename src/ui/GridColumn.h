#pragma once

#include <QString>
#include <Qt>

#include <utility>

namespace ui {

// One column of a grid's layout. Its name is its field name.
struct GridColumn {
    GridColumn(QString caption_, QString field_, int width_ = 100, QString format_ = {},
               Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter)
        : caption(std::move(caption_)),
          field(std::move(field_)),
          width(width_),
          format(std::move(format_)),
          alignment(alignment_) {}

    QString caption;
    QString field;
    int width;       // pixels
    QString format;  // a display format name (Formats.h); empty shows the value's own form
    Qt::Alignment alignment;
};

}  // namespace ui
