#include "ui/PreparedLook.h"

#include "ui/WindowLook.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <fontconfig/fontconfig.h>

namespace ui {
namespace {

const QString kIcon = QStringLiteral(":/icons/bovanel.png");

// The icon's image while a PreparedLook reads it; pixmaps are only for the GUI thread.
std::shared_future<QImage>& iconImage() {
    static std::shared_future<QImage> image;
    return image;
}

std::shared_future<void>& fontConfiguration() {
    static std::shared_future<void> read;
    return read;
}

// The faces the first window draws with, and the faces that stand in for their missing letters,
// which the font database finds once for every thread.
void warmFaces() {
    const QString sample = QStringLiteral("Search 0123456789");
    for (const QFont& font : {lookFont(), QGuiApplication::font()})
        QFontMetrics(font).horizontalAdvance(sample);
}

}  // namespace

void readFontConfiguration() {
    if (!fontConfiguration().valid())
        fontConfiguration() = std::async(std::launch::async, [] { FcInit(); }).share();
}

// Filling the font database reads the configuration unless it has been read: it waits for the
// reading under way rather than read it a second time beside it.
PreparedLook::PreparedLook()
    : fonts_(std::async(std::launch::async, [configuration = fontConfiguration()] {
          if (configuration.valid()) configuration.wait();
          QFontDatabase::families();
          warmFaces();
      })) {
    // Read as any image is, the icon loads the image plug-ins here rather than at the first icon
    // the window's style reads. In the pixmap's own format, it becomes one without a conversion
    // on the GUI thread.
    iconImage() = std::async(std::launch::async, [] {
                      return QImage(kIcon).convertToFormat(QImage::Format_ARGB32_Premultiplied);
                  }).share();
}

void PreparedLook::awaitFonts() const {
    fonts_.wait();
}

PreparedLook::~PreparedLook() {
    fonts_.wait();
    iconImage().wait();
    iconImage() = {};
}

QIcon stampIcon() {
    const std::shared_future<QImage>& image = iconImage();
    return image.valid() ? QIcon(QPixmap::fromImage(image.get())) : QIcon(kIcon);
}

}  // namespace ui
