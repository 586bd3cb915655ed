/*
 * A fixture that builds one demo server of 20000 rows in a temporary folder for the whole suite.
 * For each test it starts the application on that server and opens, loads and shows the main
 * window. show() opens the other kinds over it and tracks them in `opened` through QPointer, so a
 * window already deleted reads as null. Teardown closes those windows by their Close buttons
 * first, then destroys the main window, then closes the databases.
 */
#include "desktop/Desktop.h"

#include "common/Common.h"
#include "glprocessor/frmGLProcessor.h"
#include "group/frmGroup.h"
#include "groupsetup/frmGrpSetup.h"
#include "server/DemoData.h"
#include "stamp/frmStamp.h"
#include "status/frmStatus.h"
#include "support/TempFolder.h"
#include "ui/WindowMemory.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Created by SetUpTestSuite and deleted by TearDownTestSuite, null between suites.
TempFolder* demo = nullptr;

template <class Window>
QWidget* loaded(frmStamp& main) {
    auto* w = new Window(&main);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->Load();
    return w;
}

}  // namespace

// The order fixes each kind's index, and tests rely on kinds()[3] being frmStatus. The
// function-local static is built once.
const std::vector<Desktop::Kind>& Desktop::kinds() {
    static const std::vector<Kind> all = {
        {"frmStamp", [](frmStamp& main) -> QWidget* { return &main; }},
        {"frmGroup", loaded<frmGroup>},
        {"frmGrpSetup", loaded<frmGrpSetup>},
        {"frmStatus", loaded<frmStatus>},
        {"frmGLProcessor", loaded<frmGLProcessor>},
    };
    return all;
}

std::string PrintToString(const Desktop::Kind& kind) {
    return kind.name;
}

void Desktop::SetUpTestSuite() {
    demo = new TempFolder;
    server::DemoOptions options;
    options.rows = 20000;
    server::createDemoServer(demo->path(), options);
}

void Desktop::TearDownTestSuite() {
    delete demo;
    demo = nullptr;
}

void Desktop::SetUp() {
    // The server name is the path with "sqlite:" before it, and the second argument is the bare
    // folder.
    ASSERT_TRUE(common::StartUp("sqlite:" + demo->path().string(), demo->path().string()));
    main = std::make_unique<frmStamp>();
    ASSERT_TRUE(main->Load());
    main->show();
    // Waiting for exposure ensures that geometry and visibility hold when a test starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
}

void Desktop::TearDown() {
    // The other windows close while their parent still exists, and only then do the main window
    // and the databases go.
    closeOthers();
    main.reset();
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

QWidget& Desktop::show(const Kind& kind) {
    // The first kind returns the main window itself, which is neither tracked nor shown again.
    QWidget* w = kind.open(*main);
    if (w != main.get()) {
        opened.emplace_back(w);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Lets queued events run before the test reads the window.
    QApplication::processEvents();
    return *w;
}

QWidget& Desktop::showFirstTimeOn(QScreen& screen, const Kind& kind) {
    closeOthers();
    main.reset();
    // Cleared after the old windows are destroyed, so the new main window opens with nothing
    // remembered.
    ui::UserSettings().clear();
    main = std::make_unique<frmStamp>();
    // The screen is set before Load and show, so the first placement is made on that screen.
    main->setScreen(&screen);
    EXPECT_TRUE(main->Load());
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    return show(kind);
}

QScreen& Desktop::largestScreen() {
    // Chooses the screen with the tallest available area, and the primary screen on a tie.
    QScreen* largest = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableSize().height() > largest->availableSize().height()) largest = s;
    return *largest;
}

void Desktop::closeOthers() {
    for (const QPointer<QWidget>& w : opened) {
        // Null when the window is already gone, for example after WA_DeleteOnClose.
        if (!w) continue;
        // Each closes by its own Close button only.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().remove('&').trimmed() == "Close") {
                b->click();
                break;
            }
        QApplication::processEvents();
        // A window still alive after its Close button, or one without such a button, is deleted
        // here.
        if (w) delete w.data();
    }
    opened.clear();
}

void Desktop::searchBusiestPO() {
    // Ordered by row count, descending, so the first row is the Contract global PO with the most
    // transactions.
    const db::RecordSet busiest = common::SourceDb().openRecordSet(
        "SELECT GLOBALPO FROM VW_BV_GETTRANS WHERE SYSTEM_CD = 'CN' GROUP BY GLOBALPO ORDER BY COUNT(*) "
        "DESC");
    ASSERT_GT(busiest.rowCount(), 0u);
    // Ticks the stamped filter, chooses find-by option 0, types the PO and clicks cmdButton[0].
    main->chkStamped->setChecked(true);
    main->optFindBy[0]->click();
    main->TBox[0]->setText(QString::fromStdString(std::string(busiest.text(0, 0))));
    main->cmdButton[0]->click();
    QApplication::processEvents();
}
