/*
 * Builds a Page Setup dialog from a paper list, two orientation buttons and four margin boxes,
 * fills it from a page layout, and reads the choice back as a layout in points. Margins are shown
 * in the locale's unit and converted to points only in chosen, so the boxes never hold points. Two
 * static helpers store and read a layout in the user settings, under a group for each document
 * key. Stored margins are always in points, in the order left, top, right, bottom.
 */
#include "ui/PageSetupDialog.h"

#include "ui/WindowMemory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {
namespace {

// The papers offered. A layout on any other paper has that paper appended to the list when it is
// shown.
const QPageSize::PageSizeId kPapers[] = {QPageSize::Letter,  QPageSize::Legal, QPageSize::Executive,
                                         QPageSize::Tabloid, QPageSize::A3,    QPageSize::A4,
                                         QPageSize::A5};

QString settingsGroup(const QString& key) {
    return QStringLiteral("PageSetup/") + key;
}

// The box's range and step follow the unit. In inches it takes two decimals, steps of 0.05 and at
// most 4; in millimetres it takes whole numbers up to 100. The accessible name reads as in "Left
// margin".
QDoubleSpinBox* marginBox(const char* name, QPageLayout::Unit unit, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(QString::fromLatin1(name) + QStringLiteral(" margin"));
    const bool inches = unit == QPageLayout::Inch;
    box->setDecimals(inches ? 2 : 0);
    box->setSingleStep(inches ? 0.05 : 1);
    box->setRange(0, inches ? 4 : 100);
    box->setSuffix(inches ? QStringLiteral(" in") : QStringLiteral(" mm"));
    return box;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const QPageLayout& current, const QPageLayout& defaults, QWidget* parent)
    : QDialog(parent),
      paper_(new QComboBox(this)),
      portrait_(new QRadioButton(QStringLiteral("&Portrait"), this)),
      landscape_(new QRadioButton(QStringLiteral("&Landscape"), this)),
      unit_(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageLayout::Inch
                                                                       : QPageLayout::Millimeter) {
    setWindowTitle(QStringLiteral("Page Setup"));
    left_ = marginBox("Left", unit_, this);
    right_ = marginBox("Right", unit_, this);
    top_ = marginBox("Top", unit_, this);
    bottom_ = marginBox("Bottom", unit_, this);
    paper_->setObjectName("Paper");
    for (const QPageSize::PageSizeId id : kPapers) paper_->addItem(QPageSize::name(id), static_cast<int>(id));
    portrait_->setObjectName("Portrait");
    landscape_->setObjectName("Landscape");

    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);
    orientation->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("P&aper:"), paper_);
    form->addRow(QStringLiteral("Orientation:"), orientation);
    form->addRow(QStringLiteral("L&eft margin:"), left_);
    form->addRow(QStringLiteral("&Right margin:"), right_);
    form->addRow(QStringLiteral("&Top margin:"), top_);
    form->addRow(QStringLiteral("&Bottom margin:"), bottom_);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText(QStringLiteral("&Defaults"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // defaults is captured by copy, because the button can be clicked after the constructor has
    // returned, when the caller's reference may no longer be valid.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this, defaults] { show(defaults); });
    show(current);
}

void PageSetupDialog::show(const QPageLayout& layout) {
    // Papers are matched by the page-size id stored as item data. A miss appends that paper and
    // selects the new last item.
    const int paper = paper_->findData(static_cast<int>(layout.pageSize().id()));
    if (paper < 0) paper_->addItem(layout.pageSize().name(), static_cast<int>(layout.pageSize().id()));
    paper_->setCurrentIndex(paper < 0 ? paper_->count() - 1 : paper);
    (layout.orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
    // The margins come out already converted into the dialog's unit, ready for the boxes.
    const QMarginsF margins = layout.margins(unit_);
    left_->setValue(margins.left());
    right_->setValue(margins.right());
    top_->setValue(margins.top());
    bottom_->setValue(margins.bottom());
}

QPageLayout PageSetupDialog::chosen() const {
    const auto id = static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt());
    // Points per unit are 72 per inch and 72/25.4, about 2.835, per millimetre, so a 10 mm box
    // gives 28.35 pt.
    const qreal points = unit_ == QPageLayout::Inch ? 72 : 72 / 25.4;
    return QPageLayout(QPageSize(id),
                       landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(left_->value(), top_->value(), right_->value(), bottom_->value()) * points,
                       QPageLayout::Point);
}

std::optional<QPageLayout> PageSetupDialog::remembered(const QString& key) {
    UserSettings settings;
    settings.beginGroup(settingsGroup(key));
    bool paperRead = false;
    const int paper = settings.value(QStringLiteral("paper")).toInt(&paperRead);
    const QList<QVariant> margins = settings.value(QStringLiteral("margins")).toList();
    // A paper id that cannot be read or lies outside the accepted range, or a margin list that
    // does not hold exactly four entries, yields no layout at all.
    if (!paperRead || margins.size() != 4 || paper <= 0 || paper > QPageSize::LastPageSize)
        return std::nullopt;
    // Any stored value other than "landscape", including none, reads as portrait.
    const auto orientation = settings.value(QStringLiteral("orientation")).toString() == "landscape"
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait;
    return QPageLayout(
        QPageSize(static_cast<QPageSize::PageSizeId>(paper)), orientation,
        QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble()),
        QPageLayout::Point);
}

void PageSetupDialog::remember(const QString& key, const QPageLayout& layout) {
    UserSettings settings;
    const QString group = settingsGroup(key);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // The keys are the group path plus a name, the same keys remembered reads through beginGroup.
    // Margins are taken in points whatever unit the layout was built in.
    settings.change(group + "/paper", static_cast<int>(layout.pageSize().id()));
    settings.change(group + "/orientation",
                    layout.orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
    settings.change(group + "/margins", QList<QVariant>{m.left(), m.top(), m.right(), m.bottom()});
}

}  // namespace ui
