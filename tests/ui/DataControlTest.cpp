/*
 * Exercises ui::DataControl, which holds one record set and a current row. The tests cover three
 * things: how refresh() builds the set from the connect string and record source through an
 * installed opener, where a handed-in set puts the current row, and how moves and field reads by
 * bookmark and name behave. Signal spies on recordSetChanged and currentChanged pin how many
 * signals each step sends, as well as the resulting state.
 */
#include "ui/DataControl.h"

#include "GridFixtures.h"
#include "db/Error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

using ui::DataControl;

namespace {

// An empty record source makes refresh drop the set handed in before it. The control then reports
// no set and row -1, and sends one signal of each kind.
TEST(DataControl, RefreshWithoutRecordSourceHoldsNoRecords) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    control.setConnect("ODBC;DSN=BOVANEL_01;");
    control.setRecordSource("");
    QSignalSpy changed(&control, &DataControl::recordSetChanged);
    QSignalSpy moved(&control, &DataControl::currentChanged);

    control.refresh();

    EXPECT_FALSE(control.hasRecordSet());
    EXPECT_EQ(control.currentRow(), -1);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), -1);
    EXPECT_THROW(control.recordSet(), db::Error);
}

TEST(DataControl, RefreshOpensTheRecordSourceThroughTheOpener) {
    DataControl control;
    control.setConnect("ODBC;DSN=BOVANEL_03;");
    control.setRecordSource("SELECT * FROM VW_Test");
    // With a record source but no opener installed, refresh cannot open anything and throws
    // db::Error.
    EXPECT_THROW(control.refresh(), db::Error);

    std::string seenConnect, seenSource;
    // The opener receives the connect string and record source exactly as set, and the set it
    // returns becomes the control's, current on its first row.
    control.setOpener([&](const std::string& connect, const std::string& source) {
        seenConnect = connect;
        seenSource = source;
        return fixtures::transactions();
    });
    control.refresh();

    EXPECT_EQ(seenConnect, "ODBC;DSN=BOVANEL_03;");
    EXPECT_EQ(seenSource, "SELECT * FROM VW_Test");
    EXPECT_EQ(control.recordSet().rowCount(), 4u);
    EXPECT_EQ(control.currentRow(), 0);
}

TEST(DataControl, AHandedRecordSetStartsAtItsFirstRowOrNone) {
    DataControl control;
    QSignalSpy changed(&control, &DataControl::recordSetChanged);
    QSignalSpy moved(&control, &DataControl::currentChanged);

    control.setRecordSet(fixtures::transactions());
    EXPECT_EQ(control.currentRow(), 0);
    EXPECT_EQ(control.bookmark(), 0u);
    EXPECT_EQ(control.field("vendor"), db::Value("Acme"));

    // An empty set still counts as held but leaves the current row at -1, so field and bookmark
    // reads throw.
    control.setRecordSet(fixtures::numbered(0));
    EXPECT_TRUE(control.hasRecordSet());
    EXPECT_EQ(control.currentRow(), -1);
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(1).at(0).toInt(), -1);
    try {
        control.field("Vendor");
        ADD_FAILURE() << "read a field without a current record";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "No current record.");
    }
    EXPECT_THROW(control.bookmark(), db::Error);
}

TEST(DataControl, MovesToBookmarksAndReadsAnyRecordByName) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    QSignalSpy moved(&control, &DataControl::currentChanged);

    control.moveTo(3);
    // Moving to the row already current sends no second currentChanged.
    control.moveTo(3);

    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 3);
    EXPECT_EQ(control.bookmark(), 3u);
    // Field names match without regard to case: ID, AMOUNT, Amount and Id all resolve.
    EXPECT_EQ(control.field("ID"), db::Value(4));
    EXPECT_EQ(control.field(1, "AMOUNT"), db::Value(db::Decimal::parse("0.5")));
    EXPECT_TRUE(control.field(2, "Amount").isNull());
    EXPECT_EQ(control.currentRow(), 3);
    // Bookmarks run from 0 to rowCount - 1, so 4 is out of range here both for moves and for reads
    // by bookmark.
    EXPECT_THROW(control.moveTo(4), db::Error);
    EXPECT_THROW(control.field(4, "Id"), db::Error);
    EXPECT_THROW(control.field("NoSuchField"), db::Error);
}

}  // namespace
