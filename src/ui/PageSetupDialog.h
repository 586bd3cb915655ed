#pragma once

#include <QDialog>
#include <QPageLayout>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace ui {

// "Page Setup": the paper, its orientation and the margins a document is printed with. Margins are
// shown in inches where the locale measures in inches, else in millimetres.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    // `current` is shown; Defaults shows `defaults`.
    PageSetupDialog(const QPageLayout& current, const QPageLayout& defaults, QWidget* parent = nullptr);

    QPageLayout chosen() const;

    // The page set-up last chosen for the document named `key`, if any.
    static std::optional<QPageLayout> remembered(const QString& key);
    static void remember(const QString& key, const QPageLayout& layout);

private:
    void show(const QPageLayout& layout);

    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QDoubleSpinBox* left_;
    QDoubleSpinBox* right_;
    QDoubleSpinBox* top_;
    QDoubleSpinBox* bottom_;
    QPageLayout::Unit unit_;
};

}  // namespace ui
