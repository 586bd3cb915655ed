#pragma once

#include <QWidget>

// The main window and hub of the application.
class frmStamp : public QWidget {
    Q_OBJECT
public:
    explicit frmStamp(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
