/*
 * Checks that every text in the program's windows reads on the colour behind it. textsOf walks a
 * window's visible widgets and, by widget kind, pairs a text colour with its ground for each
 * colour group the widget can be seen in. unreadable lists the pairs whose ui::contrastRatio is
 * below ui::kReadableContrast. WindowsRead runs each Desktop kind under the standard palette and a
 * hand-built dark one, set through usePalette. The WindowLook tests check groundColour,
 * contrastRatio and readableOn directly.
 */
#include "desktop/Desktop.h"

#include "stamp/frmStamp.h"
#include "ui/WindowLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include <sstream>

namespace {

// Dark greys for grounds with light text. In the Disabled group, texts take a middle grey, which
// the contrast check still has to accept after ui::useReadablePalette.
QPalette darkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), muted(127, 127, 127);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, disabled ? muted : text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, disabled ? muted : text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, disabled ? muted : text);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::black);
        p.setColor(g, QPalette::ToolTipBase, text);
        p.setColor(g, QPalette::ToolTipText, window);
        p.setColor(g, QPalette::PlaceholderText, muted);
        p.setColor(g, QPalette::Light, QColor(80, 80, 80));
        p.setColor(g, QPalette::Midlight, QColor(66, 66, 66));
        p.setColor(g, QPalette::Mid, QColor(40, 40, 40));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 25));
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    return p;
}

// The ground a widget's `role` is painted on: its own where it fills it, else the nearest
// ancestor's that fills its background.
QColor groundOf(const QWidget& w, QPalette::ColorGroup g, QPalette::ColorRole role) {
    // A widget's own role counts only if it fills its background or is a window. Otherwise the
    // first such ancestor's background role is the ground, so a label is judged against the panel
    // it sits on.
    for (const QWidget* a = &w; a; a = a->parentWidget())
        if (a->autoFillBackground() || a->isWindow())
            return a->palette().color(g, a == &w ? role : a->backgroundRole());
    return w.palette().color(g, role);
}

struct Shown {
    std::string what;
    QColor text;
    QColor ground;
};

// The object name if set, else the class name, so a report can say which widget failed.
std::string nameOf(const QWidget& w) {
    return (w.objectName().isEmpty() ? std::string(w.metaObject()->className())
                                     : w.objectName().toStdString());
}

// Every text the window shows, with its ground, in each state the widget can be seen in.
std::vector<Shown> textsOf(QWidget& window) {
    std::vector<Shown> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden widgets and widgets in another top-level window (such as child dialogs) are left
        // to their own window's check.
        if (!w->isVisibleTo(&window) || w->window() != &window) continue;
        std::vector<QPalette::ColorGroup> groups;
        // An enabled widget is checked in both Active and Inactive colours, since either may show;
        // a disabled one is checked only in Disabled.
        if (w->isEnabled())
            groups = {QPalette::Active, QPalette::Inactive};
        else
            groups = {QPalette::Disabled};
        const QPalette& p = w->palette();
        const std::string name = nameOf(*w);
        for (QPalette::ColorGroup g : groups) {
            const auto add = [&](const std::string& part, QPalette::ColorRole text, QColor ground) {
                out.push_back(
                    {name + part + (g == QPalette::Disabled ? " (disabled)" : ""), p.color(g, text), ground});
            };
            // Only labels with text are counted, and a label's text uses its foregroundRole, which
            // may differ from WindowText.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                add("", label->foregroundRole(), groundOf(*w, g, w->backgroundRole()));
            } else if (qobject_cast<QPushButton*>(w)) {
                add("", QPalette::ButtonText, p.color(g, QPalette::Button));
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                add("", QPalette::WindowText, groundOf(*w, g, QPalette::Window));
            } else if (qobject_cast<QLineEdit*>(w)) {
                add("", QPalette::Text, p.color(g, QPalette::Base));
            } else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty()) {
                // The group box title uses the colour the style reports through
                // SH_GroupBox_TextLabelColor, not a palette role. The option carries the colour
                // group so the hint matches the state being checked.
                QStyleOptionGroupBox option;
                option.initFrom(box);
                option.palette.setCurrentColorGroup(g);
                const QColor title = QColor::fromRgba(static_cast<QRgb>(
                    box->style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, box)));
                out.push_back({name + " title" + (g == QPalette::Disabled ? " (disabled)" : ""), title,
                               groundOf(*w, g, QPalette::Window)});
            } else if (auto* table = qobject_cast<QTableView*>(w)) {
                add(" rows", QPalette::Text, p.color(g, QPalette::Base));
                add(" alternate rows", QPalette::Text, p.color(g, QPalette::AlternateBase));
                add(" selected rows", QPalette::HighlightedText, p.color(g, QPalette::Highlight));
                const QPalette& h = table->horizontalHeader()->palette();
                out.push_back(
                    {name + " header", h.color(g, QPalette::ButtonText), h.color(g, QPalette::Button)});
            } else if (qobject_cast<QMenuBar*>(w)) {
                // Menu bar text is checked on both the button colour and the window's ground.
                add(" menus", QPalette::ButtonText, p.color(g, QPalette::Button));
                add(" menus on the window", QPalette::WindowText, groundOf(*w, g, QPalette::Window));
            }
        }
    }
    return out;
}

std::string unreadable(QWidget& window) {
    std::ostringstream out;
    for (const Shown& s : textsOf(window)) {
        // Each failing pair becomes one line naming the widget, both colours and the ratio, so an
        // empty string means every text passed.
        const double ratio = ui::contrastRatio(s.text, s.ground);
        if (ratio < ui::kReadableContrast)
            out << s.what << ": " << s.text.name().toStdString() << " on " << s.ground.name().toStdString()
                << " reads at " << ratio << ":1\n";
    }
    return out.str();
}

}  // namespace

class WindowsRead : public Desktop, public ::testing::WithParamInterface<Desktop::Kind> {
protected:
    void TearDown() override {
        Desktop::TearDown();
        // Restores the standard palette so a dark palette does not carry into later tests.
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    static void usePalette(const QPalette& p) {
        QApplication::setPalette(p);
        // ui::useReadablePalette adjusts the palette just set, and processEvents delivers the
        // palette changes to open widgets before any colour is read.
        ui::useReadablePalette();
        QApplication::processEvents();
    }
};

TEST_P(WindowsRead, EveryTextReadsOnItsGroundInALightAndADarkPalette) {
    const std::pair<const char*, QPalette> palettes[] = {{"light", QApplication::style()->standardPalette()},
                                                         {"dark", darkPalette()}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        // Each palette starts from the main window alone, so windows shown under the previous
        // palette are not counted.
        closeOthers();
        usePalette(palette);
        // The main window's list, disabled and empty at first, then filled.
        EXPECT_EQ(unreadable(*main), "");
        searchBusiestPO();
        QWidget& w = show(GetParam());
        // A window where no text was found would pass unreadable with nothing checked.
        EXPECT_FALSE(textsOf(w).empty());
        EXPECT_EQ(unreadable(w), "");
    }
}

// Here the window is shown first and the palette changes after, so open windows must pick up the
// dark palette.
TEST_P(WindowsRead, AWindowOpenWhenThePaletteTurnsDarkTurnsWithIt) {
    QWidget& w = show(GetParam());
    usePalette(darkPalette());
    EXPECT_TRUE(ui::isDark(w.palette()));
    EXPECT_EQ(unreadable(w), "");
}

// One test instance for each Desktop kind, named after its name.
INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowsRead, ::testing::ValuesIn(Desktop::kinds()),
                         [](const auto& p) { return p.param.name; });

TEST(WindowLook, ALightPaletteKeepsTheLooksOwnGreysAndYellows) {
    const QPalette light = QApplication::style()->standardPalette();
    // Under the standard palette, groundColour gives fixed colours: grey (192,192,192) for Window
    // and pale yellow (255,255,192) for LightYellow.
    EXPECT_EQ(ui::groundColour(ui::Ground::Window, light), QColor(192, 192, 192));
    EXPECT_EQ(ui::groundColour(ui::Ground::LightYellow, light), QColor(255, 255, 192));
    // Dark: a ground of the palette's own darkness, yet still tinted yellow.
    const QColor yellow = ui::groundColour(ui::Ground::LightYellow, darkPalette());
    EXPECT_LT(yellow.lightness(), 128);
    EXPECT_GT(yellow.red(), yellow.blue());
}

TEST(WindowLook, ContrastIsWcagsRatio) {
    // The WCAG ratio runs from 1 for equal colours to 21 for black on white; grey 118 on white is
    // about 4.54.
    EXPECT_DOUBLE_EQ(ui::contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ui::contrastRatio(QColor(118, 118, 118), QColor(118, 118, 118)), 1.0);
    EXPECT_NEAR(ui::contrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    // A text colour that does not read is darkened in its own hue until it does.
    const QColor orange = ui::readableOn(QColor(192, 64, 0), {QColor(192, 192, 192)});
    EXPECT_GE(ui::contrastRatio(orange, QColor(192, 192, 192)), ui::kReadableContrast);
    EXPECT_NEAR(orange.hslHueF(), QColor(192, 64, 0).hslHueF(), 0.01);
}
