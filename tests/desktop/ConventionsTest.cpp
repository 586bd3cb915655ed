/*
 * Checks conventions every window kind must keep: its own Alt key on each button, buddied label
 * and menu item, F1 opening the user guide, an About box without the user's password, and value
 * labels that give assistive tools their caption and value. The mnemonic helpers sort captions
 * into scopes. The window's buttons, buddied labels and menu titles form one scope, and each
 * menu's items form another. They report keys shared inside a scope and required captions with no
 * key. The parametrised tests run once per entry of Desktop::kinds(). The plain fixture tests
 * check count formatting against the server's status view and the stamp icon.
 */
#include "desktop/Desktop.h"

#include "common/Common.h"
#include "common/UserGuide.h"
#include "stamp/frmStamp.h"
#include "status/frmStatus.h"
#include "ui/DataGrid.h"
#include "ui/Formats.h"
#include "ui/PreparedLook.h"
#include "ui/ValueLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QIcon>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <map>

namespace {

// The key Alt reaches a caption with; none without a mark.
QChar mnemonicOf(const QString& caption) {
    // The loop stops one short of the end, because a trailing '&' has no key after it. In "Save &&
    // E&xit" the first "&&" is an escaped ampersand that ++i steps over, and "&x" gives 'X'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        // Upper-cased so that "&a" and "&A" count as the same key.
        if (caption[i + 1] != u'&') return caption[i + 1].toUpper();
        ++i;
    }
    // A null QChar, which checkScope tests with isNull.
    return {};
}

// The captions that share a key in one scope, and the buttons and items that have none.
struct MnemonicFaults {
    // Each entry reads "earlier caption / later caption".
    std::vector<std::string> shared;
    std::vector<std::string> missing;
};

// Each caption comes paired with whether it must have a key. The first caption to use a key keeps
// it, and each later one with that key is reported against it. A caption without a key is reported
// only when it is required.
void checkScope(const std::vector<std::pair<QString, bool>>& captions, MnemonicFaults& faults) {
    std::map<QChar, QString> seen;
    for (const auto& [caption, required] : captions) {
        const QChar key = mnemonicOf(caption);
        if (key.isNull()) {
            if (required) faults.missing.push_back(caption.toStdString());
            continue;
        }
        // emplace leaves the map unchanged on a duplicate, and `at` then points at the caption
        // that took the key first.
        const auto [at, fresh] = seen.emplace(key, caption);
        if (!fresh) faults.shared.push_back(at->second.toStdString() + " / " + caption.toStdString());
    }
}

MnemonicFaults mnemonicFaults(QWidget& window) {
    MnemonicFaults faults;
    std::vector<std::pair<QString, bool>> top;
    // findChildren searches the whole tree, so the window() test drops widgets that belong to
    // other top-level windows parented here. Buttons with no text are skipped.
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->window() == &window && !b->text().isEmpty())
            top.emplace_back(b->text(), qobject_cast<QPushButton*>(b));
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->window() == &window && l->buddy()) top.emplace_back(l->text(), false);
    for (QMenuBar* bar : window.findChildren<QMenuBar*>()) {
        for (QAction* menu : bar->actions()) {
            // Menu titles must have a key and share the top scope with the buttons.
            top.emplace_back(menu->text(), true);
            std::vector<std::pair<QString, bool>> items;
            // An action without a submenu leaves an empty scope, which reports nothing.
            if (menu->menu())
                for (QAction* item : menu->menu()->actions())
                    if (!item->isSeparator()) items.emplace_back(item->text(), true);
            checkScope(items, faults);
        }
    }
    // The top scope is checked last, so menu-item faults come first in each list.
    checkScope(top, faults);
    return faults;
}

}  // namespace

class WindowConventions : public Desktop, public ::testing::WithParamInterface<Desktop::Kind> {};

TEST_P(WindowConventions, EveryButtonAndMenuItemHasAKeyOfItsOwn) {
    QWidget& w = show(GetParam());
    const MnemonicFaults faults = mnemonicFaults(w);
    // Comparing with an empty vector makes a failure print the offending captions.
    EXPECT_EQ(faults.shared, std::vector<std::string>{});
    EXPECT_EQ(faults.missing, std::vector<std::string>{});
}

TEST_P(WindowConventions, F1ShowsTheUserGuideOverTheWindow) {
    QWidget& w = show(GetParam());
    QTest::keyClick(&w, Qt::Key_F1);
    // The guide is looked for among the window's children, so it must be parented to that window.
    auto* guide = w.findChild<common::UserGuide*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_TRUE(guide->text()->toPlainText().contains("Period stamping"));
    guide->close();
}

TEST_P(WindowConventions, TheAboutBoxNamesVersionLicenceAndServerButNoPassword) {
    // Set before the window opens, so the box could have read it.
    common::globals().UserPassword = "s3cret-Pw";
    QWidget& w = show(GetParam());
    // Found by the object name "About".
    QAction* about = w.findChild<QAction*>("About");
    ASSERT_NE(about, nullptr);
    about->trigger();
    // The scripted dialogs record each box, and the last one is the About box.
    ASSERT_FALSE(dialogs.boxes.empty());
    const ScriptedDialogs::Box& box = dialogs.boxes.back();
    EXPECT_EQ(box.title, "About Bovanel");
    EXPECT_TRUE(box.prompt.contains("Bovanel " BOVANEL_VERSION));
    EXPECT_TRUE(box.prompt.contains("MIT"));
    // Drops the "sqlite:" prefix that the fixture's SetUp puts before the folder path.
    const std::string folder = common::globals().ServerName.substr(std::string("sqlite:").size());
    EXPECT_TRUE(box.prompt.contains(QString::fromStdString(folder)));
    EXPECT_FALSE(box.prompt.contains("s3cret-Pw"));
}

TEST_P(WindowConventions, ValueLabelsTellAssistiveToolsTheirCaptionAndValue) {
    // The list is filled first so that the value labels hold figures.
    searchBusiestPO();
    QWidget& w = show(GetParam());
    for (ui::ValueLabel* label : w.findChildren<ui::ValueLabel*>()) {
        // Labels in other windows, and hidden ones, are skipped.
        if (label->window() != &w || !label->isVisible()) continue;
        SCOPED_TRACE(label->objectName().toStdString());
        const QString caption = label->accessibleName();
        EXPECT_FALSE(caption.isEmpty());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        const QString value = label->text().trimmed();
        // A caption "Total" over the text " 12 " must give the name "Total: 12" and the value
        // "12". An empty trimmed text gives the caption alone.
        EXPECT_EQ(a->text(QAccessible::Name), value.isEmpty() ? caption : caption + ": " + value);
        EXPECT_EQ(a->text(QAccessible::Value), value);
    }
}

// Each kind's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowConventions, ::testing::ValuesIn(Desktop::kinds()),
                         [](const auto& p) { return p.param.name; });

TEST_F(Desktop, CountsReadGroupedByThousandsAsTheServerCountsThem) {
    // Index 3 is frmStatus in the order kinds() lists, and the static_cast relies on that order.
    auto& status = static_cast<frmStatus&>(show(kinds()[3]));
    const db::RecordSet figures = common::UtilityDb().openRecordSet("SELECT * FROM VW_APDistStatus");
    bool sawThousands = false;
    // The first nine columns of the view's first row map in order to TxtStatus[0] through
    // TxtStatus[8].
    for (std::size_t i = 0; i < 9; ++i) {
        const std::int64_t n = figures.integer(0, i);
        // At least one figure must reach 1000, so that the grouping is exercised.
        sawThousands = sawThousands || n >= 1000;
        EXPECT_EQ(status.TxtStatus[i]->text(), ui::countText(n)) << figures.field(i).name;
    }
    EXPECT_TRUE(sawThousands);
    searchBusiestPO();
    // Label[9] shows the grid's row count in the same format.
    EXPECT_EQ(main->Label[9]->text(), ui::countText(main->DWGrid->view()->model()->rowCount()));
}

// The icon read beside the opening of the server is the picture read when it is needed.
TEST_F(Desktop, TheMainWindowShowsTheStampHoweverItsIconWasRead) {
    const QImage direct = ui::stampIcon().pixmap(64).toImage();
    ASSERT_FALSE(direct.isNull());
    QImage prepared;
    {
        const ui::PreparedLook look;
        prepared = ui::stampIcon().pixmap(64).toImage();
    }
    // The icon read while the PreparedLook lives must equal the one read without it.
    EXPECT_EQ(prepared, direct);
    // The main window's icon must be that same picture.
    EXPECT_EQ(main->windowIcon().pixmap(64).toImage(), direct);
}
