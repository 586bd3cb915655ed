#pragma once

#include <QImage>

#include <future>

class QIcon;

namespace ui {

// What the first window needs that takes long to make ready: the font database, which the first
// text the window measures would fill, with the face of the windows' look, and the image of its
// icon, whose reading looks through the image plug-ins. Both are made ready on threads of their own
// from construction, while the program opens its server; the window then waits only for what is
// not ready yet. Keep it while windows are built; the destructor waits for both.
class PreparedLook {
public:
    PreparedLook();
    ~PreparedLook();
    PreparedLook(const PreparedLook&) = delete;
    PreparedLook& operator=(const PreparedLook&) = delete;

    // Waits until the font database is whole. Text measured on the GUI thread before then would
    // fill the database there, reading the configuration a second time if it is still being read.
    void awaitFonts() const;

private:
    std::future<void> fonts_;
};

// Starts reading the system's font configuration, the longest part of filling the font database,
// on a thread of its own. Call it first in main: the toolkit's start keeps the main thread busy
// but not the other cores, and reads no font. A PreparedLook made later waits for it.
void readFontConfiguration();

// The main window's own icon: a date stamp. The same picture is the program's icon in the
// desktop's menu (icons/bovanel.png).
QIcon stampIcon();

}  // namespace ui
