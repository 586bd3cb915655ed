#include "stamp/frmStamp.h"

#include "common/Common.h"

#include <QCloseEvent>

frmStamp::frmStamp(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle("Transaction Date Stamping to Global Period");
    setFixedSize(1000, 640);
}

void frmStamp::closeEvent(QCloseEvent* event) {
    common::CloseDatabases();
    event->accept();
}
