#pragma once

#include <QString>

class QGroupBox;
class QIcon;
class QLabel;
class QWidget;

// The look the windows share: light grey ground, "MS Sans Serif" 8.25 point bold (the platform's
// sans-serif face where that font is missing), bordered captions and value boxes.
namespace ui {

void applyWindowLook(QWidget& window);
void centreOnScreen(QWidget& window);

QGroupBox* frame(QWidget* parent, const QString& caption, const QString& name);

enum class LabelLook {
    Plain,    // text on the window's ground
    Caption,  // centred, single border
    Value,    // single border, paler ground
    Count,    // right-aligned, single border, paler ground
};
QLabel* label(QWidget* parent, const QString& text, LabelLook look, const QString& name);

// The main window's own icon: a date stamp. The same picture is the program's icon in the
// desktop's menu (icons/bovanel.png).
QIcon stampIcon();

}  // namespace ui
