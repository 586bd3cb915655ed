/*
 * Binds line edits and a label to a DataControl's current record, by field name or by position,
 * each with an optional display pattern. The test moves between records and swaps record sets,
 * then counts the text changes and the binding's changed signals. It also checks that a pattern
 * the binding does not know throws when the binding is built.
 */
#include "ui/BoundField.h"

#include "BatchListFixture.h"
#include "ui/DataControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using ui::BoundField;
using ui::DataControl;

namespace {

using BoundFieldTest = BatchListFixture;

TEST_F(BoundFieldTest, BoxesAndLabelsFollowTheCurrentRecordAndRaiseChange) {
    DataControl batches;
    QLineEdit id, created, details;
    QLabel total;
    // The name differs in case from the Batch_Id column, yet the box is expected to show the id.
    new BoundField(&id, &batches, QString("BATCH_ID"), QString(), ui::BoxAccess::ReadOnly);
    new BoundField(&created, &batches, QString("Created On"), "mm/dd/yyyy");
    // Bound by position; the expected "12" after the UPDATE shows that position 5 holds Details.
    new BoundField(&details, &batches, 5);
    auto* totalBinding = new BoundField(&total, &batches, QString("Total"), "$#,###,###,###.00");
    QSignalSpy idChanges(&id, &QLineEdit::textChanged);
    QSignalSpy totalChanges(totalBinding, &BoundField::changed);
    EXPECT_TRUE(id.isReadOnly());
    EXPECT_FALSE(created.isReadOnly());
    EXPECT_EQ(id.text(), "");

    utility->execute("UPDATE AutoBatch SET Details = 12, Total = 1234.5 WHERE Batch_Id = '000102'");
    batches.setRecordSet(batchList());
    struct Shown {
        const char* id;
        const char* created;
        const char* details;
        const char* total;
    };
    const auto expect = [&](const Shown& s) {
        EXPECT_EQ(id.text(), s.id);
        EXPECT_EQ(created.text(), s.created);
        EXPECT_EQ(details.text(), s.details);
        EXPECT_EQ(total.text(), s.total);
    };
    // Batch 000103 has no Details or Total set, so it shows "0", and the pattern gives "$.00" for
    // zero.
    expect({"000103", "06/20/2025", "0", "$.00"});
    batches.moveTo(1);
    expect({"000102", "05/20/2025", "12", "$1,234.50"});
    batches.setRecordSet(utility->openRecordSet("SELECT * FROM VW_AutoBatchList WHERE Kind = 'GLJ'"));
    expect({"", "", "", ""});
    batches.setRecordSet(
        utility->openRecordSet("SELECT Batch_Id FROM VW_AutoBatchList ORDER BY Batch_Id DESC"));
    // Only Batch_Id is in this record set, so the other bound controls go blank.
    expect({"000103", "", "", ""});

    // The id text goes "000103", "000102", "", "000103", which is four changes. The total goes
    // "$.00", "$1,234.50", "" and then stays "", which is three.
    ASSERT_EQ(idChanges.count(), 4);
    EXPECT_EQ(idChanges.at(1).at(0).toString(), "000102");
    EXPECT_EQ(idChanges.at(2).at(0).toString(), "");
    EXPECT_EQ(totalChanges.count(), 3);
    EXPECT_EQ(totalBinding->text(), "");
}

TEST_F(BoundFieldTest, AnUnknownFormatIsRefusedAtOnce) {
    DataControl batches;
    QLineEdit box;
    EXPECT_THROW(new BoundField(&box, &batches, QString("Total"), "#,##0.0"), std::invalid_argument);
}

}  // namespace
