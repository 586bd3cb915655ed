#pragma once

#include "ui/PagedDocument.h"

#include <QDialog>

#include <functional>

class QAction;
class QKeySequence;
class QLabel;
class QSpinBox;
class QToolBar;

namespace ui {

class PageView;

// The print preview: a document's pages, painted as they come into sight, with page
// navigation, zoom, printing, export to PDF and to the document's other forms, and, for a
// document that takes one, a page set-up, remembered for it from one run to the next.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    enum class Size { Normal, Maximised };

    // The document must outlive the preview. A document given as const keeps its page set-up.
    explicit PrintPreview(const PagedDocument& document, QWidget* parent = nullptr, Size size = Size::Normal);
    explicit PrintPreview(PagedDocument& document, QWidget* parent = nullptr, Size size = Size::Normal);

    PageView* view() const { return view_; }

public slots:
    // Not while a print or an export runs.
    void reject() override;

private:
    PrintPreview(const PagedDocument& document, PagedDocument* adjustable, QWidget* parent, Size size);
    QAction* addTool(const QString& name, const QString& text, const QString& accessibleName,
                     const QKeySequence& key);
    void showCurrent(int index);
    void showZoom();
    void print();
    void exportPdf();
    void exportAs(const QString& suffix);
    void pageSetup();
    // Lays the document out on the page set-up; false, saying why, when it does not fit.
    bool adopt(const QPageLayout& layout, bool quietly);
    void runJob(const QString& action, const std::function<void()>& job);

    const PagedDocument& document_;
    PagedDocument* adjustable_;
    const QPageLayout ownLayout_;
    QToolBar* tools_;
    PageView* view_;
    QSpinBox* pageBox_;
    QLabel* pageCount_;
    QLabel* zoomLabel_;
    QAction* first_;
    QAction* previous_;
    QAction* next_;
    QAction* last_;
    bool busy_ = false;
};

}  // namespace ui
