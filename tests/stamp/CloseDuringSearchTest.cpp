// Close pressed while a search lets events run, between its list and its count, in the
// application's own main loop.
#include "app/Main.h"
#include "common/Common.h"
#include "server/DemoData.h"
#include "stamp/frmStamp.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the first top-level widget that is a frmStamp, or null when Main has shown none yet.
frmStamp* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<frmStamp*>(w)) return window;
    return nullptr;
}

}  // namespace

TEST(CloseDuringSearch, EndsTheSearchQuietlyAndTheProcessNormally) {
    TempFolder folder;
    server::createDemoServer(folder.path(), {500, 1});
    ScriptedDialogs dialogs;
    int yieldsWhenClosed = -1;
    // A zero-delay timer runs only once Main's event loop is running, by which point the window
    // exists.
    QTimer::singleShot(0, [&] {
        frmStamp* window = mainWindow();
        ASSERT_NE(window, nullptr);
        // Queued ahead of the search click, this runs only when the search lets events run, so it
        // reads the yield count at that moment and presses Close inside the search.
        QTimer::singleShot(0, [&, window] {
            yieldsWhenClosed = dialogs.eventRuns;
            QTest::mouseClick(window->cmdButton[2], Qt::LeftButton);
        });
        window->TBox[0]->setText("GPO-1");
        QTest::mouseClick(window->cmdButton[0], Qt::LeftButton);
    });

    char program[] = "bovanel";
    std::string server = "sqlite:" + folder.path().string();
    // The argument list ends with a null, and each entry is writable: a local array and the
    // string's own buffer.
    char* argv[] = {program, server.data(), nullptr};
    EXPECT_EQ(Main(2, argv), 0);

    EXPECT_EQ(yieldsWhenClosed, 1);  // pressed inside the search's one yield
    EXPECT_EQ(dialogs.eventRuns, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
    common::Globals& g = common::globals();
    // The close released all three database handles.
    EXPECT_TRUE(!g.SourceDb && !g.LedgerDb && !g.UtilityDb);
    g.UtilityConnection.reset();
}
