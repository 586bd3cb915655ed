/*
 * Turns compact tables of field, optional caption, width and kind into the ui::GridColumn lists
 * for the two group stamping grids. projectColumns and apColumns each pass one braced table to
 * layout, which maps every entry the same way, so a column's format and alignment follow from its
 * kind alone. Both tables end with RecordID captioned TransactionGroup, so the two grids share
 * that column.
 */
#include "group/GroupColumns.h"

namespace group {
namespace {

// The kind sets only format and alignment; Date and Number carry no format string.
enum class Kind { Text, Date, Money, Number };

struct Column {
    const char* field;
    const char* caption;  // null: the field name
    int width;
    // Entries that give only field, caption and width stay Text.
    Kind kind = Kind::Text;
};

// Keeps the table's order, so a column's place in the list is its position in the grid.
std::vector<ui::GridColumn> layout(std::initializer_list<Column> columns) {
    std::vector<ui::GridColumn> out;
    for (const Column& c : columns) {
        // Money and Number both count as figures and are right-aligned; dates are centred and text
        // is left-aligned, all vertically centred. For example {"AMOUNT", nullptr, 100,
        // Kind::Money} becomes a column captioned AMOUNT over field AMOUNT, 100 wide, with the
        // Currency format and right-aligned.
        const bool figure = c.kind == Kind::Money || c.kind == Kind::Number;
        // A null caption falls back to the field name, so only RECLOCATOR, Clean_Invoice and
        // RecordID show a caption of their own.
        out.emplace_back(c.caption ? c.caption : c.field, c.field, c.width,
                         c.kind == Kind::Money ? "Currency" : "",
                         (figure                 ? Qt::AlignRight
                          : c.kind == Kind::Date ? Qt::AlignHCenter
                                                 : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    }
    return out;
}

}  // namespace

std::vector<ui::GridColumn> projectColumns() {
    // Holds 28 entries. AMOUNT, BalanceCheck and Variance get the currency format, and DETAIL_NUM,
    // Transactions and RecordID are right-aligned as numbers.
    return layout({{"GLOBALPROJECT", nullptr, 95},
                   {"PERIODSTAMP", nullptr, 85},
                   {"LOGNO", nullptr, 70},
                   {"REQUESTNO", nullptr, 80},
                   {"GLOBALPO", nullptr, 90},
                   {"INVOICENO", nullptr, 90},
                   {"INVOICEDATE", nullptr, 85, Kind::Date},
                   {"AMOUNT", nullptr, 100, Kind::Money},
                   {"DESCRIPTION", nullptr, 230},
                   {"VENDORNO", nullptr, 75},
                   {"VENDORNAME", nullptr, 190},
                   {"CIPNO", nullptr, 90},
                   {"PROJECT", nullptr, 70},
                   {"PRJDESCR", nullptr, 190},
                   {"TRSTATUS", nullptr, 75},
                   {"FISCALNO", nullptr, 70},
                   {"SYSTEM_CD", nullptr, 75},
                   {"BATCH_ID", nullptr, 75},
                   {"DETAIL_NUM", nullptr, 80, Kind::Number},
                   {"PONUMBER", nullptr, 85},
                   {"DEPTID", nullptr, 60},
                   {"RECLOCATOR", "TransactionID", 175},
                   {"RECORDMARK", nullptr, 90},
                   {"Transactions", nullptr, 85, Kind::Number},
                   {"BalanceCheck", nullptr, 100, Kind::Money},
                   {"Status", nullptr, 115},
                   {"Variance", nullptr, 100, Kind::Money},
                   {"RecordID", "TransactionGroup", 115, Kind::Number}});
}

std::vector<ui::GridColumn> apColumns() {
    // Field names with spaces, such as acctg Date and Sum Amount, keep their spaces here; frmGroup
    // wraps a sorted name in brackets before it goes into the ORDER BY.
    return layout({{"Account", nullptr, 75},
                   {"acctg Date", nullptr, 85, Kind::Date},
                   {"Date", nullptr, 85, Kind::Date},
                   {"Date1", nullptr, 85, Kind::Date},
                   {"AP_Dept", nullptr, 65},
                   {"AP_Description", nullptr, 230},
                   {"Fund", nullptr, 50},
                   {"Invoice", nullptr, 95},
                   {"Clean_Invoice", "Invoice Mapped", 105},
                   {"Item", nullptr, 75},
                   {"Journal ID", nullptr, 85},
                   {"Line", nullptr, 45, Kind::Number},
                   {"Line #", nullptr, 50, Kind::Number},
                   {"Name", nullptr, 190},
                   {"PO", nullptr, 85},
                   {"AP_Project", nullptr, 80},
                   {"Quantity", nullptr, 70, Kind::Number},
                   {"Sum Amount", nullptr, 100, Kind::Money},
                   {"UOM", nullptr, 45},
                   {"Vendor", nullptr, 75},
                   {"Voucher", nullptr, 80},
                   {"Mark", nullptr, 45},
                   {"Match_LVL", nullptr, 75, Kind::Number},
                   {"RecordID", "TransactionGroup", 115, Kind::Number}});
}

}  // namespace group
