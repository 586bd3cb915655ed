/*
 * Lays a document's pages in one scrolling column with a fixed gap around each page, at a zoom
 * held as screen pixels per document point. Every zoom change, whether from a fit mode, a resize
 * or the Ctrl-wheel, goes through setPixelsPerPoint. That call keeps the same spot of the current
 * page at the top, empties the image cache and resizes the scroll ranges. The current page follows
 * user scrolling, except while the navigating_ flag marks the view's own scroll bar changes.
 */
#include "ui/PageView.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace ui {
namespace {

constexpr int kGap = 16;  // pixels around each page
constexpr std::size_t kCachedPages = 6;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8;
constexpr qreal kWheelZoom = 1.25;

}  // namespace

PageView::PageView(const PagedDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(document),
      sheet_(document.pageLayout().fullRect(QPageLayout::Point).size()),
      pages_(std::max(1, document.pageCount())) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(2 * kGap);
    horizontalScrollBar()->setSingleStep(2 * kGap);
    setPixelsPerPoint(fitted());
}

void PageView::showPage(int index) {
    setCurrent(std::clamp(index, 0, pages_ - 1));
    // Without the flag, scrollContentsBy would pick the current page from the scroll position.
    // Near the end of the list, where a late page's top cannot reach the top of the view, that
    // rule would pick a different page.
    navigating_ = true;
    verticalScrollBar()->setValue(current_ * pitch());
    navigating_ = false;
}

void PageView::reload() {
    sheet_ = document_.pageLayout().fullRect(QPageLayout::Point).size();
    pages_ = std::max(1, document_.pageCount());
    cache_.clear();
    // Set to -1 first so that setCurrent(0) always signals, even when page 0 was already current.
    current_ = -1;
    setCurrent(0);
    setPixelsPerPoint(fit_ == Fit::None ? pixelsPerPoint_ : fitted());
    verticalScrollBar()->setValue(0);
    emit pagesChanged();
}

void PageView::setFit(Fit fit) {
    fit_ = fit;
    setPixelsPerPoint(fitted());
}

void PageView::zoomBy(qreal factor) {
    fit_ = Fit::None;
    setPixelsPerPoint(pixelsPerPoint_ * factor);
}

qreal PageView::zoom() const {
    // At 96 logical dots per inch a point is 96/72 pixels, so 1.333 pixels per point reports a
    // zoom of 1.
    return pixelsPerPoint_ * 72 / logicalDpiX();
}

QSize PageView::pageSize() const {
    return (sheet_ * pixelsPerPoint_).toSize();
}

int PageView::pitch() const {
    return pageSize().height() + kGap;
}

int PageView::pageLeft() const {
    return std::max(kGap, (viewport()->width() - pageSize().width()) / 2) - horizontalScrollBar()->value();
}

qreal PageView::fitted() const {
    const qreal width = (viewport()->width() - 2 * kGap) / sheet_.width();
    const qreal height = (viewport()->height() - 2 * kGap) / sheet_.height();
    switch (fit_) {
        case Fit::Width: return width;
        case Fit::Page: return std::min(width, height);
        case Fit::None: break;
    }
    return pixelsPerPoint_;
}

void PageView::setPixelsPerPoint(qreal pixelsPerPoint) {
    const qreal actual = logicalDpiX() / 72.0;
    // The same spot of the current page stays at the top.
    const qreal within = qreal(verticalScrollBar()->value() - current_ * pitch()) / pitch();
    pixelsPerPoint_ = std::clamp(pixelsPerPoint, kMinZoom * actual, kMaxZoom * actual);
    cache_.clear();
    updateScrollBars();
    navigating_ = true;
    verticalScrollBar()->setValue(qRound((current_ + within) * pitch()));
    navigating_ = false;
    viewport()->update();
    emit zoomChanged();
}

void PageView::updateScrollBars() {
    const QSize area = viewport()->size();
    // Counted in 64 bits because many pages at a high zoom can pass the int range. The range is
    // then held to INT_MAX.
    const qint64 height = qint64(pages_) * pitch() + kGap;
    verticalScrollBar()->setRange(0,
                                  static_cast<int>(std::clamp<qint64>(height - area.height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setRange(0, std::max(0, pageSize().width() + 2 * kGap - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const int first = top / pitch();
    const int last = std::min(pages_ - 1, (top + viewport()->height()) / pitch());
    for (int page = first; page <= last; ++page) {
        const QRect sheet(QPoint(pageLeft(), kGap + page * pitch() - top), pageSize());
        painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
        painter.drawImage(sheet.topLeft(), pageImage(page));
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A fit mode recomputes the zoom on every resize, while a free zoom only needs new scroll
    // ranges.
    if (fit_ == Fit::None)
        updateScrollBars();
    else
        setPixelsPerPoint(fitted());
}

void PageView::scrollContentsBy(int, int dy) {
    viewport()->update();
    if (dy != 0 && !navigating_)
        setCurrent(std::min(pages_ - 1, (verticalScrollBar()->value() + pitch() / 2) / pitch()));
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    const int steps = event->angleDelta().y();
    // Only the wheel's direction counts: each event zooms in or out by one step of 1.25.
    if (steps != 0) zoomBy(steps > 0 ? kWheelZoom : 1 / kWheelZoom);
    event->accept();
}

QImage PageView::pageImage(int index) {
    const auto hit =
        std::find_if(cache_.begin(), cache_.end(), [index](const Cached& c) { return c.page == index; });
    if (hit != cache_.end()) {
        // Moving the hit to the front keeps the list in order of use. std::list::splice leaves the
        // iterator valid, so hit can still be read afterwards.
        cache_.splice(cache_.begin(), cache_, hit);
        return hit->image;
    }
    const qreal ratio = devicePixelRatioF();
    QImage image(pageSize() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    renderPage(document_, index, painter, QRectF(QPointF(0, 0), QSizeF(pageSize())));
    painter.end();
    cache_.push_front({index, image});
    if (cache_.size() > kCachedPages) cache_.pop_back();
    return image;
}

void PageView::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    emit currentPageChanged(index);
}

}  // namespace ui
