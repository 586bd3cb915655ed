/*
 * Builds the print preview dialog around a PageView. The toolbar's tools drive the view, and the
 * view's page, zoom and pages signals come back through showCurrent, showZoom and a lambda that
 * keep the page box, the count label and the navigation tools in step. Printing, PDF export and
 * the other exports each ask for a target in a modal dialog, then go through runJob, which
 * disables the tools and the view while the job runs and hands failures to guarded. Page set-up
 * exists only when adjustable_ is set: adopt lays that document out again and reloads the view.
 */
#include "ui/PrintPreview.h"

#include "ui/ActionGuard.h"
#include "ui/PageOutput.h"
#include "ui/PageSetupDialog.h"
#include "ui/PageView.h"
#include "ui/WindowMemory.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace ui {
namespace {

// Zoom In multiplies the zoom by this and Zoom Out divides by it. From 100%, two steps in give
// 1.5625, which showZoom shows as 156%.
constexpr qreal kZoomStep = 1.25;

// A file name for the title, in the user's home folder.
QString suggestedFile(const QString& title, const QString& suffix) {
    // Characters that some file systems refuse become underscores, so the title "Sales 3/4"
    // suggests "Sales 3_4.pdf" in the home folder. A blank title suggests "Printout".
    QString name = title.trimmed();
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = u'_';
    return QDir::home().filePath((name.isEmpty() ? QStringLiteral("Printout") : name) + "." + suffix);
}

// What the preview calls each of a document's other forms.
struct Form {
    // Matched against the document's exportSuffixes. A suffix the document lists that is not here
    // gets no tool, and the tools follow this array's order, not the document's.
    const char* suffix;
    const char* tool;    // the tool's object name
    const char* name;    // as on the tool and in the titles
    const char* filter;  // of the file dialog
};
constexpr Form kForms[] = {{"xlsx", "ExportXlsx", "Excel", "Excel workbooks (*.xlsx)"},
                           {"csv", "ExportCsv", "CSV", "CSV files (*.csv)"},
                           {"txt", "ExportText", "Text", "Text files (*.txt)"}};

}  // namespace

// Taken as const, the document gets no Page Setup tool, because adjustable_ stays null.
PrintPreview::PrintPreview(const PagedDocument& document, QWidget* parent, Size size)
    : PrintPreview(document, nullptr, parent, size) {}

// Writable, but only adjustable when it names a key to remember its set-up under.
PrintPreview::PrintPreview(PagedDocument& document, QWidget* parent, Size size)
    : PrintPreview(document, document.pageSetupKey().isEmpty() ? nullptr : &document, parent, size) {}

// ownLayout_ is read here, before the body adopts any remembered set-up, so it stays the
// document's own layout. pageSetup hands it to the dialog beside the current one.
PrintPreview::PrintPreview(const PagedDocument& document, PagedDocument* adjustable, QWidget* parent,
                           Size size)
    : QDialog(parent),
      document_(document),
      adjustable_(adjustable),
      ownLayout_(document.pageLayout()),
      tools_(new QToolBar(this)),
      view_(new PageView(document, this)),
      pageBox_(new QSpinBox(this)),
      pageCount_(new QLabel(this)),
      zoomLabel_(new QLabel(this)) {
    setWindowTitle(document.title().isEmpty() ? QStringLiteral("Print Preview")
                                              : document.title() + QStringLiteral(" - Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    tools_->setObjectName("PreviewTools");
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    view_->setObjectName("Pages");
    view_->setAccessibleName("Pages");

    first_ = addTool("FirstPage", "First", "First page", Qt::Key_Home);
    previous_ = addTool("PreviousPage", "Previous", "Previous page", Qt::Key_PageUp);
    pageBox_->setObjectName("PageNumber");
    pageBox_->setAccessibleName("Page number");
    // PagedDocument promises at least one page, so the range never becomes empty.
    pageBox_->setRange(1, view_->pageCount());
    // With tracking off, typing "12" moves once, when the number is committed, instead of first
    // jumping to page 1.
    pageBox_->setKeyboardTracking(false);
    tools_->addWidget(pageBox_);
    pageCount_->setObjectName("PageCount");
    tools_->addWidget(pageCount_);
    next_ = addTool("NextPage", "Next", "Next page", Qt::Key_PageDown);
    last_ = addTool("LastPage", "Last", "Last page", Qt::Key_End);
    tools_->addSeparator();
    QAction* fitWidth = addTool("FitWidth", "Fit Width", "Fit width", {});
    QAction* fitPage = addTool("FitPage", "Fit Page", "Fit page", {});
    QAction* zoomOut = addTool("ZoomOut", "Zoom Out", "Zoom out", QKeySequence::ZoomOut);
    zoomLabel_->setObjectName("Zoom");
    zoomLabel_->setAccessibleName("Zoom");
    // The label is sized for a three-digit percentage with room to spare, so the toolbar does not
    // shift as the zoom text changes length.
    zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(" 800% "));
    zoomLabel_->setAlignment(Qt::AlignCenter);
    tools_->addWidget(zoomLabel_);
    QAction* zoomIn = addTool("ZoomIn", "Zoom In", "Zoom in", QKeySequence::ZoomIn);
    tools_->addSeparator();
    QAction* print = addTool("Print", "Print…", "Print", QKeySequence::Print);
    // Page set-up is offered only for a document that can be laid out again.
    if (adjustable_) {
        QAction* setup = addTool("PageSetup", "Page Setup…", "Page setup", {});
        connect(setup, &QAction::triggered, this, &PrintPreview::pageSetup);
    }
    QAction* pdf = addTool("ExportPdf", "Export PDF…", "Export PDF", {});
    const QStringList suffixes = document_.exportSuffixes();
    for (const Form& form : kForms) {
        if (!suffixes.contains(QLatin1String(form.suffix))) continue;
        const QString name = QString::fromLatin1(form.name);
        QAction* exporting = addTool(form.tool, "Export " + name + "…", "Export " + name, {});
        // The suffix is copied into the lambda as a QString for exportAs to look its form up
        // again.
        connect(exporting, &QAction::triggered, this,
                [this, suffix = QString::fromLatin1(form.suffix)] { exportAs(suffix); });
    }
    tools_->addSeparator();
    QAction* close = addTool("Close", "Close", "Close", {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools_);
    layout->addWidget(view_, 1);

    // At the first and last page these tools, and their shortcuts, are disabled by showCurrent, so
    // Previous and Next are not triggered past the ends from here.
    connect(first_, &QAction::triggered, this, [this] { view_->showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { view_->showPage(view_->currentPage() - 1); });
    connect(next_, &QAction::triggered, this, [this] { view_->showPage(view_->currentPage() + 1); });
    connect(last_, &QAction::triggered, this, [this] { view_->showPage(view_->pageCount() - 1); });
    // The box counts from 1 and the view from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { view_->showPage(page - 1); });
    connect(fitWidth, &QAction::triggered, this, [this] { view_->setFit(PageView::Fit::Width); });
    connect(fitPage, &QAction::triggered, this, [this] { view_->setFit(PageView::Fit::Page); });
    connect(zoomOut, &QAction::triggered, this, [this] { view_->zoomBy(1 / kZoomStep); });
    connect(zoomIn, &QAction::triggered, this, [this] { view_->zoomBy(kZoomStep); });
    connect(print, &QAction::triggered, this, &PrintPreview::print);
    connect(pdf, &QAction::triggered, this, &PrintPreview::exportPdf);
    connect(close, &QAction::triggered, this, &PrintPreview::reject);
    connect(view_, &PageView::currentPageChanged, this, &PrintPreview::showCurrent);
    connect(view_, &PageView::zoomChanged, this, &PrintPreview::showZoom);
    // After a new layout the page count can change: the range, the label and the box's value are
    // brought up to date.
    connect(view_, &PageView::pagesChanged, this, [this] {
        pageBox_->setRange(1, view_->pageCount());
        pageCount_->setText(QStringLiteral(" of %1 ").arg(view_->pageCount()));
        showCurrent(view_->currentPage());
    });
    // A remembered set-up is applied silently. If it no longer fits, the document keeps its own
    // layout and the user is not told.
    if (adjustable_)
        if (const auto remembered = PageSetupDialog::remembered(document_.pageSetupKey()))
            adopt(*remembered, true);
    // Covers the case where no set-up was adopted, so no pagesChanged set the label.
    pageCount_->setText(QStringLiteral(" of %1 ").arg(view_->pageCount()));
    showCurrent(view_->currentPage());
    showZoom();

    // 1000 by 760 pixels, but never more than 90% of the screen's free area in either direction.
    if (const QScreen* screen = WindowMemory::screenFor(*this))
        resize(QSize(1000, 760).boundedTo(screen->availableSize() * 0.9));
    // Maximising comes after the resize, so restoring the window returns it to that size.
    if (size == Size::Maximised) setWindowState(windowState() | Qt::WindowMaximized);
    view_->setFocus();
}

// Escape, the Close tool and the window's close button all arrive here. While a job runs they are
// ignored, because the job's processed events could otherwise close the dialog under it.
void PrintPreview::reject() {
    if (!busy_) QDialog::reject();
}

// Both the action and its toolbar button get the object name so either can be found by name. The
// tooltip adds the shortcut in the platform's notation, such as "Print (Ctrl+P)"; an empty key
// gives the plain name.
QAction* PrintPreview::addTool(const QString& name, const QString& text, const QString& accessibleName,
                               const QKeySequence& key) {
    QAction* action = tools_->addAction(text);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setToolTip(key.isEmpty() ? accessibleName
                                     : accessibleName + " (" + key.toString(QKeySequence::NativeText) + ")");
    QWidget* button = tools_->widgetForAction(action);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    return action;
}

// Blocking the box's signals keeps this setValue from emitting valueChanged and calling showPage
// again. With a single page, index 0 is both first and last, so all four tools are disabled.
void PrintPreview::showCurrent(int index) {
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setValue(index + 1);
    const bool atFirst = index == 0;
    const bool atLast = index == view_->pageCount() - 1;
    first_->setEnabled(!atFirst);
    previous_->setEnabled(!atFirst);
    next_->setEnabled(!atLast);
    last_->setEnabled(!atLast);
}

// The view's zoom is a factor, so 1.25 shows as "125%".
void PrintPreview::showZoom() {
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(view_->zoom() * 100)));
}

// The printer starts with the document's layout so the dialog shows its sheet. setMinMax limits
// the range the user can type to the document's pages, and chosenPages turns the dialog's choice
// of all, range or current page into page indices.
void PrintPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document_.pageLayout());
    printer.setDocName(document_.title());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, view_->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // The printer is captured by reference, which holds because runJob runs the job before
    // returning.
    runJob("Print", [this, &printer] {
        printPages(document_, printer, chosenPages(printer, view_->pageCount(), view_->currentPage()));
    });
}

void PrintPreview::exportPdf() {
    QFileDialog dialog(this, "Export PDF", suggestedFile(document_.title(), "pdf"), "PDF files (*.pdf)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // The path is captured by reference, which holds because runJob runs the job before returning.
    runJob("Export PDF", [this, &path] { writePdf(document_, path); });
}

// Only called with suffixes taken from kForms, so find_if finds a form.
void PrintPreview::exportAs(const QString& suffix) {
    const Form& form = *std::find_if(std::begin(kForms), std::end(kForms),
                                     [&](const Form& f) { return suffix == QLatin1String(f.suffix); });
    const QString action = "Export " + QString::fromLatin1(form.name);
    QFileDialog dialog(this, action, suggestedFile(document_.title(), suffix),
                       QString::fromLatin1(form.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    runJob(action, [&] {
        // The bar runs from 0 to 1000, so a share of 0.4567 sets 456. It appears only if writing
        // lasts beyond 500 ms.
        QProgressDialog progress(QStringLiteral("Writing %1").arg(QDir::toNativeSeparators(path)),
                                 QStringLiteral("Cancel"), 0, 1000, this);
        progress.setWindowTitle(action);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        document_.exportTo(suffix, path, [&](double share) {
            progress.setValue(static_cast<int>(share * 1000));
            // Processing events here lets the bar repaint and its Cancel button be pressed. busy_
            // and the disabled tools keep those events from starting anything else.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    });
}

// The dialog gets the current layout and the document's own. The choice is remembered only once
// the document has actually been laid out on it.
void PrintPreview::pageSetup() {
    PageSetupDialog dialog(document_.pageLayout(), ownLayout_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QPageLayout chosen = dialog.chosen();
    if (adopt(chosen, false)) PageSetupDialog::remember(document_.pageSetupKey(), chosen);
}

// Quietly is for a remembered set-up: a layout that does not fit is dropped without a word.
// Otherwise guarded reports the failure to the user.
bool PrintPreview::adopt(const QPageLayout& layout, bool quietly) {
    const auto lay = [&] { adjustable_->setPageLayout(layout); };
    if (quietly) {
        // A remembered set-up that no longer fits (the report changed) gives way to the report's own.
        try {
            lay();
        } catch (const std::runtime_error&) {
            return false;
        }
    } else if (!guarded("Page Setup", lay)) {
        return false;
    }
    // Reached only after setPageLayout succeeded. The view reloads its pages from the new layout.
    view_->reload();
    return true;
}

// busy_ makes reject ignore closing while the job runs. The scope guard undoes the flag and
// re-enables the tools and view on any exit from this method. It also returns focus to the view,
// which lost it when disabled.
void PrintPreview::runJob(const QString& action, const std::function<void()>& job) {
    // Pending events run during the job: the preview repaints, but takes no orders.
    busy_ = true;
    tools_->setEnabled(false);
    view_->setEnabled(false);
    const auto ready = qScopeGuard([this] {
        busy_ = false;
        tools_->setEnabled(true);
        view_->setEnabled(true);
        view_->setFocus();
    });
    guarded(action, job);
}

}  // namespace ui
