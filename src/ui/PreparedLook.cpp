#include "ui/PreparedLook.h"

#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>

namespace ui {
namespace {

const QString kIcon = QStringLiteral(":/icons/bovanel.png");

// The icon's image while a PreparedLook reads it; pixmaps are only for the GUI thread.
std::shared_future<QImage>& iconImage() {
    static std::shared_future<QImage> image;
    return image;
}

}  // namespace

PreparedLook::PreparedLook() : fonts_(std::async(std::launch::async, [] { QFontDatabase::families(); })) {
    iconImage() = std::async(std::launch::async, [] { return QImage(kIcon); }).share();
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
