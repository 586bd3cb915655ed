#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QWidget;

// The look the windows share: a grey ground, "MS Sans Serif" 8.25 point bold (the platform's
// sans-serif face where that font is missing), bordered captions and value boxes, light yellow
// for counts and typed text. Its colours come from the palette: a light palette keeps the look's
// own greys and yellows, a dark one gets grounds blended from its own colours, and every text is
// made to read at 4.5:1 on its ground in every state, disabled included.
namespace ui {

// WCAG's contrast ratio of two colours, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast a text must have on its ground.
inline constexpr double kReadableContrast = 4.5;
// `intent` in its own hue, darkened on light grounds or lightened on dark ones until it reads on
// each of them.
QColor readableOn(const QColor& intent, std::initializer_list<QColor> grounds);
bool isDark(const QPalette& palette);

// The look's font, in the family that its face resolves to on this system, found once for every
// window: a missing family would be looked for again for every text drawn. Any thread may find it
// first.
QFont lookFont();

// `palette` with every text colour readable on the ground it is drawn on, in every state.
QPalette readablePalette(QPalette palette);
// The application's palette made readable: dialogs and previews too.
void useReadablePalette();

enum class Ground {
    Window,       // the window's grey
    Value,        // the paler grey of value boxes
    LightYellow,  // counts and what the user types
    Peach,        // the light orange of the journal totals
};
QColor groundColour(Ground ground, const QPalette& palette);

// The window's ground and font; applied again when the application's palette changes.
void applyWindowLook(QWidget& window);
// A widget's own ground in `role` (Window for labels, Base for boxes), its text readable on it.
void setGround(QWidget& widget, QPalette::ColorRole role, Ground ground);
// A text colour of the window's design, kept readable on the widget's ground.
void setTextColour(QWidget& widget, const QColor& intent);

QGroupBox* frame(QWidget* parent, const QString& caption, const QString& name);

enum class LabelLook {
    Plain,    // text on the window's ground
    Caption,  // centred, single border
    Value,    // single border, paler ground
    Count,    // right-aligned, single border, paler ground
};
QLabel* label(QWidget* parent, const QString& text, LabelLook look, const QString& name);

}  // namespace ui
