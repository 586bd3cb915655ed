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
// navigation, zoom, printing and export to PDF.
class PrintPreview : public QDialog {
    Q_OBJECT
public:
    enum class Size { Normal, Maximised };

    // The document must outlive the preview.
    explicit PrintPreview(const PagedDocument& document, QWidget* parent = nullptr, Size size = Size::Normal);

    PageView* view() const { return view_; }

public slots:
    // Not while a print or an export runs.
    void reject() override;

private:
    QAction* addTool(const QString& name, const QString& text, const QString& accessibleName,
                     const QKeySequence& key);
    void showCurrent(int index);
    void showZoom();
    void print();
    void exportPdf();
    void runJob(const QString& action, const std::function<void()>& job);

    const PagedDocument& document_;
    QToolBar* tools_;
    PageView* view_;
    QSpinBox* pageBox_;
    QLabel* zoomLabel_;
    QAction* first_;
    QAction* previous_;
    QAction* next_;
    QAction* last_;
    bool busy_ = false;
};

}  // namespace ui
