/*
 * One guide window per calling window, built from the bundled Markdown resource; showFor reuses
 * the guide that is already a direct child of the window, builds one otherwise, and brings it to
 * the front.
 */
#include "common/UserGuide.h"

#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace common {

UserGuide::UserGuide(QWidget& window)
    : QDialog(&window, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      text_(new QTextBrowser(this)) {
    setObjectName("UserGuide");
    setWindowTitle("Bovanel User Guide");
    // Closing deletes the dialog, so the next showFor finds none and builds it afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    QFile guide(":/docs/user-guide.md");
    guide.open(QIODevice::ReadOnly);
    text_->setMarkdown(QString::fromUtf8(guide.readAll()));
    // Links in the guide are not handed to the desktop's browser.
    text_->setOpenExternalLinks(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText("&Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    (new ui::WindowMemory(*this, "UserGuide", QSize(760, 680)))->place();
}

void UserGuide::showFor(QWidget& window) {
    auto* guide = window.findChild<UserGuide*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guide) guide = new UserGuide(window);
    guide->QDialog::show();
    guide->raise();
    guide->activateWindow();
}

}  // namespace common
