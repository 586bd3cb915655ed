#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QSize>
#include <QString>

#include <vector>

class QScreen;
class QWidget;

namespace ui {

class DataGrid;

// The user's own settings, in the platform's usual place, for organisation and program "Bovanel".
class UserSettings : public QSettings {
public:
    UserSettings() : QSettings(QStringLiteral("Bovanel"), QStringLiteral("Bovanel")) {}

    // Sets `key` only when it holds another value: a setting left as it was rewrites no file.
    void change(const QString& key, const QVariant& value);
};

// A window's place and size and its grids' column widths, remembered per user from one run to
// the next. The window opens where the user left it, else at its preferred size as far as its
// screen allows, centred; either way wholly on one screen.
class WindowMemory : public QObject {
    Q_OBJECT
public:
    // `key` names the window among the settings.
    WindowMemory(QWidget& window, QString key, QSize preferred);

    // A grid whose column widths are remembered; its layout's widths, as they stand when the window
    // first shows, are its defaults.
    void remember(DataGrid& grid);
    // Puts the window in place; its grids' widths follow when it first shows.
    void place();
    // The preferred size centred on the window's screen and the grids' default widths, with
    // nothing remembered any more.
    void restoreDefaults();

    // The screen a window opens on: its parent's, else its own (the desktop's primary screen
    // unless it was given another).
    static QScreen* screenFor(const QWidget& window);
    // Moves, and where need be shrinks, the window so that it lies wholly within the screen it
    // overlaps most.
    static void keepOnScreen(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window() const;
    QString gridKey(const DataGrid& grid) const;
    void firstShown();
    void save() const;
    void defaultPlace();
    void applyWidths(DataGrid& grid, const QHash<QString, int>& widths) const;

    QString key_;
    QSize preferred_;
    std::vector<QPointer<DataGrid>> grids_;
    std::vector<QHash<QString, int>> defaultWidths_;
    bool shown_ = false;
    bool awaitingFrame_ = false;
};

}  // namespace ui
