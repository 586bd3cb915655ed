#include "ui/DataGrid.h"

#include "GridFixtures.h"
#include "support/TempFolder.h"
#include "ui/DataControl.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using fixtures::shownGrid;
using ui::DataControl;

namespace {

class GridPrint : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    int pdfPages(int rows) {
        DataControl control;
        control.setRecordSet(fixtures::numbered(rows));
        const auto grid = shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
        const QString path =
            QString::fromStdString((folder.path() / ("rows" + std::to_string(rows) + ".pdf")).string());
        grid->printToPdf(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        const QByteArray pdf = file.readAll();
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
    }

    TempFolder folder;
};

QTextTable* firstTable(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

QString text(QTextTable* table, int row, int column) {
    return table->cellAt(row, column).firstCursorPosition().block().text();
}

TEST_F(GridPrint, TheDocumentHoldsTheCaptionAndTheRowsAsShown) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto grid = shownGrid(&control, fixtures::transactionColumns());
    grid->setCaption("Vendor Map");

    const auto document = grid->printDocument();

    EXPECT_EQ(document->begin().text(), "Vendor Map");
    QTextTable* table = firstTable(*document);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 5);
    ASSERT_EQ(table->columns(), 4);
    EXPECT_EQ(table->format().headerRowCount(), 1);
    EXPECT_EQ(text(table, 0, 1), "Amount");
    EXPECT_EQ(text(table, 1, 0), "Acme");
    EXPECT_EQ(text(table, 2, 1), "$.50");
    EXPECT_EQ(text(table, 4, 2), "01/02/2002");
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

TEST_F(GridPrint, APdfHasPagesForAllTheRows) {
    const int few = pdfPages(5);
    const int many = pdfPages(400);
    EXPECT_EQ(few, 1);
    EXPECT_GT(many, few);
}

TEST_F(GridPrint, AnUnwritablePdfPathFails) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(3));
    const auto grid = shownGrid(&control, {{"N", "N", 60}});
    const QString path = QString::fromStdString((folder.path() / "missing" / "grid.pdf").string());
    EXPECT_THROW(grid->printToPdf(path), std::runtime_error);
}

TEST_F(GridPrint, PrintShowsAPreviewOfThePages) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(3));
    const auto grid = shownGrid(&control, {{"N", "N", 60}});
    int pages = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
            if (!preview || !preview->isVisible()) continue;
            pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            preview->reject();
        }
    });
    poll.start(20);

    grid->print();

    EXPECT_EQ(pages, 1);
}

}  // namespace
