/*
 * Exercises SPBV_SwitchGroupItems and checks what VW_GroupStampReady then reports. Mode 2 hides an
 * item of a stamping group, mode 1 brings one back, and mode 3 brings back every hidden item of
 * one group, or of all groups when the group is 0. Items are named by a locator of four fields
 * joined by '|', which call() quotes into the statement text. Tests compare a group's figures
 * before and after each call. The refusal and batch tests compare the whole state through
 * everything() to show that a refused call or batch leaves nothing behind.
 */
#include "ServerFixture.h"

#include "support/CutOff.h"

#include <gmock/gmock.h>

using db::Value;

namespace {

class GroupItems : public ServerFixture {
protected:
    // The figures repeat on every visible item row of the group, so DISTINCT collapses them to one
    // line while they agree. An empty result means the view lists no visible item of the group.
    std::vector<std::string> figures(std::int64_t id) {
        return rows(utility(),
                    "SELECT DISTINCT Transactions, BalanceCheck, [Sum Amount], Variance, Status "
                    "FROM VW_GroupStampReady WHERE RecordID = " +
                        std::to_string(id));
    }
    // Doubles each single quote so that a locator whose batch holds a quote, such as ADJ'01, stays
    // one SQL text literal. Mode and group go in unquoted, which lets the refusal tests pass an
    // unknown mode or group.
    std::string call(int mode, std::int64_t id, const std::string& locator) {
        std::string quoted;
        for (char c : locator) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return "SPBV_SwitchGroupItems " + std::to_string(mode) + "," + std::to_string(id) + ",'" + quoted +
               "'";
    }
    // A group of `n` stamped items, "202401|AP|<batch>|1" to "…|n", whose record carries its mark.
    std::int64_t markedGroup(const std::string& batch, int n) {
        // Each item carries 1.00 and a set stamp, so n items balance a group amount of n.00; for
        // example, n = 2 gives 2.00 against 2.00.
        std::vector<Tran> items;
        for (int i = 1; i <= n; ++i)
            items.push_back({"202401", "AP", batch, i, "24-101", "10001", "INV-" + batch, "1.00", "202402"});
        const std::int64_t id = groupOf(items, std::to_string(n) + ".00");
        // The mark is written straight into APDist, so the group starts in the marked state that
        // the hiding calls must keep or take back.
        exec(server::DatabaseId::Utility, "UPDATE APDist SET Mark = 'P' WHERE RecordID = ?1", {id});
        return id;
    }
};

}  // namespace

TEST_F(GroupItems, ABalancedGroupHasAVarianceOfExactlyZero) {
    const auto id = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "0.10", ""},
                             {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "0.20", ""}},
                            "0.30");
    const db::RecordSet rs =
        utility().openRecordSet("SELECT * FROM VW_GroupStampReady WHERE RecordID = " + std::to_string(id));
    // One row per visible item, each carrying the group's figures.
    ASSERT_EQ(rs.rowCount(), 2u);
    // The money columns are decimal, so 0.10 + 0.20 sums to exactly 0.30 and the variance is zero
    // units, with no rounding residue.
    for (const char* money : {"Variance", "BalanceCheck", "Sum Amount", "AMOUNT"})
        EXPECT_EQ(rs.field(rs.fieldIndex(money)).type, db::Type::Decimal) << money;
    EXPECT_EQ(rs.value(0, "Variance").decimal().units, 0);
    EXPECT_EQ(rs.value(0, "BalanceCheck").decimal(), db::Decimal::parse("0.3"));
    EXPECT_EQ(rs.value(0, "Status").text(), "Balanced");
    EXPECT_EQ(rs.value(0, "Transactions").integer(), 2);
    EXPECT_EQ(rs.value(0, "Clean_Invoice").text(), "INV-1");
}

TEST_F(GroupItems, HidingAnItemTakesItOutOfTheListAndTheGroupsFigures) {
    const Tran quoted{"202401", "AP", "ADJ'01", 3, "24-101", "10001", "INV-1", "0.99", ""};
    const auto id = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "60.00", ""},
                             {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "40.00", ""},
                             quoted},
                            "100.00");
    // 60.00 + 40.00 + 0.99 = 100.99 against an amount of 100.00 gives a variance of -0.99 (amount
    // less balance), reported within the threshold.
    EXPECT_EQ(figures(id), std::vector<std::string>{"3|100.9900|100.0000|-0.9900|Within Threshold"});
    utility().execute(call(2, id, quoted.locator()));
    EXPECT_EQ(figures(id), std::vector<std::string>{"2|100.0000|100.0000|0.0000|Balanced"});
    // Hiding the 40.00 item leaves 60.00, which is 40.00 short of the amount and over the
    // threshold.
    utility().execute(call(2, id, "202401|AP|1|2"));
    EXPECT_EQ(figures(id), std::vector<std::string>{"1|60.0000|100.0000|40.0000|Over Threshold"});
    EXPECT_EQ(
        value(utility(), "SELECT COUNT(*) FROM VW_GroupStampReady WHERE RecordID = " + std::to_string(id)),
        "1");
    // Bringing back the quoted item adds 0.99: 60.99 in all, a variance of 39.01.
    utility().execute(call(1, id, quoted.locator()));
    EXPECT_EQ(figures(id), std::vector<std::string>{"2|60.9900|100.0000|39.0100|Over Threshold"});
    // Mode 3 with group 0 brings back every hidden item, restoring the opening figures.
    utility().execute("SPBV_SwitchGroupItems 3,0,''");
    EXPECT_EQ(figures(id), std::vector<std::string>{"3|100.9900|100.0000|-0.9900|Within Threshold"});
}

// The locator names its item to the letter: a key equal but for blanks or a number's form names
// none, and a batch may hold blanks at its end or a '|'.
TEST_F(GroupItems, ALocatorNamesItsItemExactly) {
    const Tran blanks{"202401", "AP", "3  ", 1, "24-101", "10001", "INV-1", "1.00", ""};
    const Tran bar{"202401", "AP", "A|B", 2, "24-101", "10001", "INV-1", "1.00", ""};
    const auto id =
        groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "1.00", ""}, blanks, bar}, "3.00");
    // Each near miss differs from a real item only in blanks, in a number's written form, in the
    // trailing blanks of batch "3  " or in the '|' inside batch "A|B". Each is refused in both
    // modes.
    for (const char* near : {"202401 |AP|1|1", "202401|AP |1|1", "202401|AP|1 |1", "202401|AP|1|01",
                             "202401|AP|1|+1", "202401|AP|3|1", "202401|AP|A|2"})
        for (const int mode : {1, 2}) expectRefused(call(mode, id, near), "is not an item of group");
    // The exact locators do name their items: with two 1.00 items hidden, 1.00 stands against
    // 3.00.
    utility().execute(call(2, id, blanks.locator()));
    utility().execute(call(2, id, bar.locator()));
    EXPECT_EQ(figures(id), std::vector<std::string>{"1|1.0000|3.0000|2.0000|Over Threshold"});
    utility().execute(call(1, id, blanks.locator()));
    EXPECT_EQ(figures(id), std::vector<std::string>{"2|2.0000|3.0000|1.0000|Within Threshold"});
}

TEST_F(GroupItems, UnhidingAllOfOneGroupLeavesTheOthers) {
    const auto a = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "1.00", ""},
                            {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "1.00", ""}},
                           "2.00");
    const auto b = groupOf({{"202401", "AP", "2", 1, "24-102", "10001", "INV-2", "1.00", ""},
                            {"202401", "AP", "2", 2, "24-102", "10001", "INV-2", "1.00", ""}},
                           "2.00");
    utility().execute(call(2, a, "202401|AP|1|1"));
    utility().execute(call(2, b, "202401|AP|2|1"));
    // Mode 3 with group a brings back only a's item. b's item stays hidden, so a lists two rows
    // and b one.
    utility().execute(call(3, a, ""));
    EXPECT_EQ(
        rows(utility(), "SELECT RecordID, COUNT(*) FROM VW_GroupStampReady GROUP BY RecordID ORDER BY 1"),
        (std::vector<std::string>{std::to_string(a) + "|2", std::to_string(b) + "|1"}));
}

TEST_F(GroupItems, RefusesWrongArgumentsAndChangesNothing) {
    const auto id = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "1.00", ""}}, "1.00");
    // An AP record added with no stamping group, which is why mode 4 on it is refused as not
    // ready.
    const auto other = addApRecord({"AP1", "24-101", "INV-1", "1.00"});
    const struct {
        std::string call;
        const char* why;
    } cases[] = {
        {call(0, id, "202401|AP|1|1"), "unknown mode 0"},
        {call(5, id, "202401|AP|1|1"), "unknown mode 5"},
        {call(2, 999, "202401|AP|1|1"), "no open stamping group 999"},
        {call(2, id, "202401|AP|1|9"), "is not an item of group"},
        {call(1, id, ""), "is not an item of group"},
        {call(3, 999, ""), "no open stamping group 999"},
        {call(4, id, "*"), "has been sent to group stamping already"},
        {call(4, 999, "*"), "unknown AP record 999"},
        {call(4, other, "*"), "is not ready for group stamping (Switch 3)"},
    };
    for (const auto& c : cases) expectRefused(c.call, c.why);
}

namespace {

// Each row of a batch binds two parameters, the group's RecordID and the item's locator, so
// locators need no quoting here.
constexpr const char* kHide = "EXEC SPBV_SwitchGroupItems 2,?,?";

}  // namespace

TEST_F(GroupItems, ABatchOfHidingsIsOneTransaction) {
    const auto a = markedGroup("1", 2);
    const auto b = markedGroup("2", 1);
    // Puts b's record into auto-batch 000007, which makes hiding any of b's items a refused call.
    exec(server::DatabaseId::Utility, "UPDATE APDist SET Batch_Id = '000007' WHERE RecordID = ?1", {b});
    const auto hide = utility().prepare(kHide);

    // The second row is refused: the first stays visible too.
    const std::string before = everything();
    try {
        hide->executeBatch({{a, "202401|AP|1|1"}, {b, "202401|AP|2|1"}, {a, "202401|AP|1|2"}});
        ADD_FAILURE() << "a batched group's item was hidden";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("auto-batch 000007 holds the record of group"));
    }
    EXPECT_EQ(everything(), before);

    // Hiding one item keeps the mark of a group still wholly stamped; hiding the last takes it.
    EXPECT_EQ(hide->executeBatch({{a, "202401|AP|1|1"}}), 1);
    EXPECT_EQ(value(utility(), "SELECT Mark FROM APDist WHERE RecordID = " + std::to_string(a)), "P");
    // The first row names an item already hidden, and the call reports 1. With no visible item
    // left, the group is no longer fully stamped, so its mark goes and the view lists none of its
    // items.
    EXPECT_EQ(hide->executeBatch({{a, "202401|AP|1|1"}, {a, "202401|AP|1|2"}}), 1);
    EXPECT_EQ(value(utility(), "SELECT Mark FROM APDist WHERE RecordID = " + std::to_string(a)), "");
    EXPECT_TRUE(figures(a).empty());
}

// The process ends while the server runs a batch of hidings: the server keeps none of them.
TEST_F(GroupItems, ABatchOfHidingsCutOffByTheEndOfItsProcessChangesNothing) {
    // Two hundred stamped items in one marked group, one batch row each.
    const auto id = markedGroup("1", 200);
    const std::string before = everything();
    // The helper reports whether the batch was ended before it finished. The session is opened
    // inside the callback on its own connection rather than taken from utility().
    ASSERT_TRUE(support::cutOffAtFirstProgress([&](const db::BatchProgress& progress) {
        const auto session = driver.connect("Database=VESK_UTIL", 0);
        db::ParameterRows rows;
        for (int i = 1; i <= 200; ++i) rows.push_back({id, "202401|AP|1|" + std::to_string(i)});
        session->prepare(kHide)->executeBatch(rows, progress);
    })) << "the batch was not cut off";
    // An unchanged state shows that none of the rows already run was kept.
    EXPECT_EQ(everything(), before);
}
