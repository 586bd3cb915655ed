/*
 * Holds the paging code shared by documents: writing every page to a PDF file, mapping a page onto
 * any target rectangle, and the default page layout. The base exportTo and setPageLayout only
 * throw, naming the document in the message.
 */
#include "ui/PagedDocument.h"

#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace ui {
namespace {

std::runtime_error cannotWrite(const QString& path, const QString& reason) {
    return std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path, reason).toStdString());
}

}  // namespace

void PagedDocument::writePdf(const QString& path, const std::function<void(int)>& afterPage) const {
    // QSaveFile writes to a temporary file and drops it unless committed, so a throw before commit
    // leaves nothing under path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw cannotWrite(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("Bovanel"));
        const QPageLayout layout = pageLayout();
        // Zero margins make the writer's page the whole sheet, since the document paints its own
        // margins.
        writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) throw cannotWrite(path, QStringLiteral("the PDF could not be started."));
        const QRectF sheet(0, 0, writer.width(), writer.height());
        for (int page = 0; page < pageCount(); ++page) {
            if (page > 0) writer.newPage();
            renderPage(*this, page, painter, sheet);
            if (afterPage) afterPage(page + 1);
        }
    }
    if (!file.commit()) throw cannotWrite(path, file.errorString());
}

bool PagedDocument::exportTo(const QString& suffix, const QString&,
                             const std::function<bool(double)>&) const {
    throw std::runtime_error(
        QStringLiteral("%1 cannot be saved as a .%2 file.").arg(title(), suffix).toStdString());
}

void PagedDocument::setPageLayout(const QPageLayout&) {
    throw std::runtime_error(QStringLiteral("%1 takes no other page set-up.").arg(title()).toStdString());
}

void renderPage(const PagedDocument& document, int index, QPainter& painter, const QRectF& target) {
    const QSizeF sheet = document.pageLayout().fullRect(QPageLayout::Point).size();
    // One scale for both axes keeps the page's shape, centred in the target. A 612×792 pt sheet in
    // a 1224×1800 target gets a scale of 2 and a shift of 108 down.
    const qreal scale = std::min(target.width() / sheet.width(), target.height() / sheet.height());
    painter.save();
    painter.translate(target.center() - QPointF(sheet.width(), sheet.height()) * scale / 2);
    painter.scale(scale, scale);
    document.paintPage(index, painter);
    painter.restore();
}

QPageLayout defaultPageLayout(QPageLayout::Orientation orientation) {
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), orientation,
                       QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

}  // namespace ui
