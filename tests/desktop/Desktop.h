#pragma once

#include "support/ScriptedDialogs.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class frmStamp;

// The application's windows on one small demo server, opened as the main window opens them: the
// main window first, each other window over it, loaded and shown.
class Desktop : public ::testing::Test {
public:
    struct Kind {
        std::string name;
        // Opens the window over `main`, loaded; the main window itself for the first kind.
        std::function<QWidget*(frmStamp& main)> open;
    };
    static const std::vector<Kind>& kinds();

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens a window of the kind and shows it as the user sees it, its lists read.
    QWidget& show(const Kind& kind);
    // The same as the user opens it when working on `screen`, for the first time: a new main
    // window opens there, the others over it.
    QWidget& showFirstTimeOn(QScreen& screen, const Kind& kind);
    static QScreen& largestScreen();
    // Closes the windows opened over the main window, as their Close buttons would.
    void closeOthers();
    // The main window's list filled: the Contract transactions of the global PO that has most.
    void searchBusiestPO();

    ScriptedDialogs dialogs;
    std::unique_ptr<frmStamp> main;
    std::vector<QPointer<QWidget>> opened;
};

// A window's name for test output.
std::string PrintToString(const Desktop::Kind& kind);
