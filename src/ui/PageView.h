#pragma once

#include "ui/PagedDocument.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <list>

namespace ui {

// A document's pages one below the other. Only the pages in sight are painted, each when it
// comes into sight; a few of their images are kept, so memory does not follow the page count.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { Width, Page, None };

    // The document must outlive the view.
    explicit PageView(const PagedDocument& document, QWidget* parent = nullptr);

    int pageCount() const { return pages_; }
    int currentPage() const { return current_; }
    // Scrolls the top of the page into sight; it becomes the current page.
    void showPage(int index);

    void setFit(Fit fit);
    Fit fit() const { return fit_; }
    void zoomBy(qreal factor);
    // 1 shows the page at its printed size.
    qreal zoom() const;

    int cachedPages() const { return static_cast<int>(cache_.size()); }

    // Takes the document's sheet and pages anew, after it was laid out again; the first page
    // becomes the current one.
    void reload();

signals:
    void currentPageChanged(int index);
    void pagesChanged();
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Cached {
        int page;
        QImage image;
    };
    QSize pageSize() const;  // on screen
    int pitch() const;       // from the top of one page to the top of the next
    int pageLeft() const;
    qreal fitted() const;
    void setPixelsPerPoint(qreal pixelsPerPoint);
    void updateScrollBars();
    QImage pageImage(int index);
    void setCurrent(int index);

    const PagedDocument& document_;
    QSizeF sheet_;  // points
    int pages_;
    Fit fit_ = Fit::Width;
    qreal pixelsPerPoint_ = 1;
    int current_ = 0;
    bool navigating_ = false;  // the view itself is scrolling to the current page
    std::list<Cached> cache_;  // the most recently painted first
};

}  // namespace ui
