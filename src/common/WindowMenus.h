#pragma once

#include <QString>

class QMenuBar;
class QWidget;

namespace ui {
class WindowMemory;
}

// The menus every window has beside its own: "Window", which brings the window back to its
// default layout, and "Help", with the user guide (F1) and the About box.
namespace common {

void addWindowMenus(QMenuBar& bar, QWidget& window, ui::WindowMemory& memory);

// The About box's text: the version, the licence and the server in use, never a password.
QString aboutText();

}  // namespace common
