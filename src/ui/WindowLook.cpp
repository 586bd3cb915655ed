#include "ui/WindowLook.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace ui {
namespace {

const QColor kGround(192, 192, 192);
const QColor kPaler(224, 224, 224);

}  // namespace

void applyWindowLook(QWidget& window) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    // The face found once: a missing family would be looked for again for every text drawn.
    font.setFamily(QFontInfo(font).family());
    window.setFont(font);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kGround);
    palette.setColor(QPalette::Button, kGround);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - window.width()) / 2,
                area.y() + (area.height() - window.height()) / 2);
}

QGroupBox* frame(QWidget* parent, const QString& caption, const QString& name) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    box->setAutoFillBackground(true);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, LabelLook look, const QString& name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (look == LabelLook::Plain) return l;
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setMargin(2);
    if (look == LabelLook::Caption) {
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    QPalette p = l->palette();
    p.setColor(QPalette::Window, kPaler);
    l->setPalette(p);
    l->setAutoFillBackground(true);
    l->setAlignment(look == LabelLook::Count ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QIcon stampIcon() {
    return QIcon(QStringLiteral(":/icons/bovanel.png"));
}

}  // namespace ui
