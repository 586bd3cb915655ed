#pragma once

#include "db/Value.h"
#include "ui/DataControl.h"
#include "ui/GridColumn.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {

class GridModel;
class GridView;

// The multi-column drop-down combo. Its list shows the record set of its own data control
// through a column layout, reading the snapshot for the rows on screen only. Its text is the
// value of one list field, the text field, of the row the user chose; or what the user typed, the
// program set, or a bound field of another data control's current record holds.
//
// The list row always agrees with the text: it is the row whose text field equals the text
// (without regard to letter case and trailing blanks), the chosen one among equals, or none.
//
// Keys: typing completes the text to the first row that begins with it. Down, Alt+Down and F4
// open the list; there the arrows, Page Up, Page Down, Home and End move, Enter chooses, Escape,
// F4 and Alt+Up close it without choosing, and other keys go on typing. Enter in the box chooses
// the row its text leads to. A click on a row chooses it; a click elsewhere closes the list.
class DropDown : public QWidget {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);

    void setListSource(DataControl* source);
    DataControl* listSource() const { return list_; }
    // Throws std::invalid_argument for an unknown format name.
    void setColumns(std::vector<GridColumn> columns);
    int columnCount() const;
    const GridColumn& column(int index) const;
    void setTextField(const QString& field) {
        textField_ = field;
        findRowOfText();
    }
    const QString& textField() const { return textField_; }
    // The text follows the field of the source's current record; a null source ends that.
    void bindText(DataControl* source, const QString& field);

    QString text() const;
    void setText(const QString& text);
    // The list row the text designates, -1 when none.
    int listRow() const { return row_; }
    bool textMatchesRow() const { return row_ >= 0; }
    // Column `index` of the list row; throws db::Error when there is none.
    db::Value columnValue(int index) const;

    void dropDown();
    bool isDroppedDown() const;

    // Names the drop-down after its label, for the user and for assistive tools.
    void setLabel(QLabel* label);

    QLineEdit* editor() const { return edit_; }
    GridView* listView() const { return view_; }

signals:
    void textChanged(const QString& text);
    // The user chose a row, from the list or with Enter.
    void closeUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editorKey(QKeyEvent* key);
    bool listKey(QKeyEvent* key);
    void loadList();
    void followBound();
    void complete();
    void findRowOfText();
    void choose(int row);
    void highlight(int row);
    void placePopup();
    std::optional<std::size_t> textColumn() const;
    QString rowText(int row) const;
    // The first row whose text field begins with (or equals) the text, -1 when none.
    int firstRow(const QString& text, bool whole) const;

    QLineEdit* edit_;
    QToolButton* button_;
    QFrame* popup_;
    GridView* view_;
    GridModel* model_;
    QPointer<DataControl> list_;
    QPointer<DataControl> bound_;
    QString boundField_;
    QString textField_;
    int row_ = -1;
};

}  // namespace ui
