#pragma once

#include "PaintRecorder.h"
#include "ui/PagedDocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QRegularExpression>

#include <memory>

namespace fixtures {

// Letter, landscape, half-inch margins: 720 by 540 points to print on.
inline QPageLayout letterLandscape() {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36),
                       QPageLayout::Point);
}

inline std::unique_ptr<PaintRecorder> paint(const ui::PagedDocument& document, int page) {
    auto sheet = std::make_unique<PaintRecorder>(document.pageLayout().fullRect(QPageLayout::Point).size());
    QPainter painter(sheet.get());
    document.paintPage(page, painter);
    return sheet;
}

// The pages of a PDF file, -1 when it cannot be read or is no PDF.
inline int pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    if (!pdf.startsWith("%PDF-")) return -1;
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

}  // namespace fixtures
