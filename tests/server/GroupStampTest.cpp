/*
 * Tests SPBV_GroupStamp. Mode 0 writes a period into each visible group item with no stamp, mode 1
 * rewrites every visible group item except those with a short stamp, and mode 2 rolls back the
 * latest stamp still in force, as logged in StampLog. The fixture's two balanced groups mix null,
 * empty, blank and set stamps beside transactions that belong to no group. stamps() maps each
 * transaction's locator to its stamp, so tests compare whole maps before and after. Further cases
 * cover refused arguments, stale rowid hints and the variance threshold that blocks stamping.
 */
#include "ServerFixture.h"

using db::Value;

namespace {

// Two balanced groups, one of whose items already carries a stamp, beside transactions that
// belong to no group.
class GroupStamp : public ServerFixture {
protected:
    void SetUp() override {
        // 100.10 + 0.20 - 0.30 balances the 100.00 amount. The null, empty and all-blank stamps
        // all count as unstamped, and the third batch id carries a quote.
        first = groupOf({{"202401", "AP", "000101", 1, "24-101", "10001", "INV-1", "100.10", Value()},
                         {"202401", "AP", "000101", 2, "24-101", "10001", "INV-1", "0.20", ""},
                         {"202401", "AP", "ADJ'01", 3, "24-101", "10001", "INV-1", "-0.30", "   "}},
                        "100.00");
        // The second item is already stamped, so stamping touches only the first.
        second = groupOf({{"202402", "AP", "000102", 1, "24-102", "10001", "INV-2", "50.00", ""},
                          {"202402", "AP", "000102", 2, "24-102", "10001", "INV-2", "25.00", "202312"}},
                         "75.00");
        // PA transactions in no group, which no mode stamps.
        addTransaction({"202403", "PA", "000103", 1, "24-101", "10001", "INV-9", "9.00", ""});
        addTransaction({"202403", "PA", "000103", 2, "24-101", "10001", "INV-9", "9.00", Value()});
    }

    // Callers pass a WHERE clause; ordering by locator makes the result comparable.
    std::vector<std::string> listed(const std::string& filter) {
        return rows(utility(), "SELECT RECLOCATOR, PERIODSTAMP FROM VW_GroupStampReady  " + filter +
                                   " ORDER BY [RECLOCATOR]");
    }

    std::int64_t first = 0, second = 0;
};

}  // namespace

TEST_F(GroupStamp, StampThenRollBackReturnsEveryRowExactlyAsItWasTwiceInARow) {
    const auto original = stamps();
    for (int round = 0; round < 2; ++round) {
        utility().execute("SPBV_GroupStamp 0,'202404'");
        const auto stamped = stamps();
        for (const auto& [locator, stamp] : original) {
            // What gets the new period: every grouped item except the second group's
            // already-stamped item. That is 4 rows, matching Transactions in the log.
            const bool unstampedItem = locator.rfind("202403", 0) != 0 && locator != "202402|AP|000102|2";
            EXPECT_EQ(stamped.at(locator), unstampedItem ? "'202404'" : stamp) << locator;
        }
        // Read through the source view as well, to show that the quoted batch id matched its row
        // there.
        EXPECT_EQ(value(source(), "SELECT PERIODSTAMP FROM VW_BV_GETTRANS WHERE BATCH_ID = 'ADJ''01'"),
                  "202404");
        utility().execute("SPBV_GroupStamp 2");
        EXPECT_EQ(stamps(), original) << "round " << round;
    }
    // Each round logs one mode 0 stamp of 4 transactions, all 4 restored, with a rollback time
    // set.
    EXPECT_EQ(rows(utility(),
                   "SELECT Mode, Period, Transactions, Restored, RolledBackAt IS NOT NULL FROM StampLog"),
              (std::vector<std::string>{"0|202404|4|4|1", "0|202404|4|4|1"}));
}

TEST_F(GroupStamp, CorrectionsRollBackOneStampAtATime) {
    const auto original = stamps();
    utility().execute("SPBV_GroupStamp 0,' 202404 '");  // blanks around are not stored
    const auto afterFirst = stamps();
    // After mode 0, no visible item is left blank.
    EXPECT_EQ(listed(" WHERE LEN(Trim(PERIODSTAMP)) = 0"), std::vector<std::string>{});
    utility().execute("SPBV_GroupStamp 1,'202405'");
    // Mode 1 rewrites all five grouped items, including the one stamped with another period.
    EXPECT_EQ(listed(" WHERE LEN(Trim(PERIODSTAMP)) > 4 ").size(), 5u);
    EXPECT_EQ(value(utility(), "SELECT COUNT(*) FROM VW_GroupStampReady WHERE PERIODSTAMP = '202405'"), "5");
    // Each rollback undoes only the latest stamp in force: first the correction, then the stamp
    // under it. A third finds nothing.
    utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(stamps(), afterFirst);
    utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(stamps(), original);
    expectRefused("SPBV_GroupStamp 2", "no stamp to roll back");
}

TEST_F(GroupStamp, RollbackLeavesARowChangedSinceAlone) {
    const auto original = stamps();
    utility().execute("SPBV_GroupStamp 0,'202404'");
    // Changes one stamped item directly in the ledger after the stamp.
    ledger().execute(
        "UPDATE arveline.dbo.PJTRAN SET User1 = '202406' WHERE FISCALNO = '202401' AND SYSTEM_CD = 'AP' "
        "AND BATCH_ID = '000101' AND DETAIL_NUM = 2");
    // The rollback restores only the rows that still hold the stamp it wrote, so 3 of the 4 are
    // restored and the changed row keeps its new value.
    utility().execute("SPBV_GroupStamp 2");
    auto expected = original;
    expected["202401|AP|000101|2"] = "'202406'";
    EXPECT_EQ(stamps(), expected);
    EXPECT_EQ(value(utility(), "SELECT Restored FROM StampLog"), "3");
}

TEST_F(GroupStamp, StampsNeitherShortStampsNorHiddenItems) {
    // "2024" has four characters, too short to count as a stamp, yet mode 0 leaves it in place.
    // The third item is hidden before the stamp runs.
    const auto third = groupOf({{"202404", "AP", "000104", 1, "24-103", "10001", "INV-3", "1.00", ""},
                                {"202404", "AP", "000104", 2, "24-103", "10001", "INV-3", "1.00", "2024"},
                                {"202404", "AP", "000104", 3, "24-103", "10001", "INV-3", "0.00", ""}},
                               "2.00");
    utility().execute("SPBV_SwitchGroupItems 2," + std::to_string(third) + ",'202404|AP|000104|3'");
    utility().execute("SPBV_GroupStamp 0,'202404'");
    const auto after = stamps();
    EXPECT_EQ(after.at("202404|AP|000104|1"), "'202404'");
    EXPECT_EQ(after.at("202404|AP|000104|2"), "'2024'");
    EXPECT_EQ(after.at("202404|AP|000104|3"), "''");
    // 5 = the fixture's 4 plus the third group's first item.
    EXPECT_EQ(value(utility(), "SELECT Transactions FROM StampLog"), "5");
}

TEST_F(GroupStamp, FindsTransactionsByKeyWhenTheirRowidHintsNoLongerHold) {
    // Makes every hint wrong: null for each first item, and the same rowid for all the others.
    exec(server::DatabaseId::Utility,
         "UPDATE GroupItem SET TranRow = CASE WHEN detail_num = 1 THEN NULL ELSE 7 END");
    utility().execute("SPBV_GroupStamp 0,'202404'");
    EXPECT_EQ(value(utility(), "SELECT Transactions FROM StampLog"), "4");
    EXPECT_EQ(stamps().at("202403|PA|000103|2"), "NULL");  // the row rowid 7 names
    // All five items' hints now point at the row with their own key, so the stamp rewrote them.
    EXPECT_EQ(value(utility(),
                    "SELECT COUNT(*) FROM GroupItem i JOIN ARVELINE.PJTRAN t ON t.rowid = i.TranRow AND "
                    "t.fiscalno = i.fiscalno AND t.batch_id = i.batch_id AND t.detail_num = i.detail_num"),
              "5");
    utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(value(utility(), "SELECT Restored FROM StampLog"), "4");
}

TEST_F(GroupStamp, RefusesWrongArgumentsAndChangesNothing) {
    struct Case {
        const char* call;
        const char* why;
    };
    // Periods from 198001 to 210012 are accepted and 197912 and 210101 are refused. Months 00 and
    // 13 fail, and a seventh character fails on the argument's length before any period check.
    const Case cases[] = {
        {"SPBV_GroupStamp 3,'202401'", "unknown mode 3"},
        {"SPBV_GroupStamp -1,'202401'", "unknown mode -1"},
        {"SPBV_GroupStamp 0", "needs a period"},
        {"SPBV_GroupStamp 0,'197912'", "invalid period"},
        {"SPBV_GroupStamp 0,'210101'", "invalid period"},
        {"SPBV_GroupStamp 1,'202400'", "invalid period"},
        {"SPBV_GroupStamp 0,'202413'", "invalid period"},
        {"SPBV_GroupStamp 0,'20241'", "invalid period"},
        {"SPBV_GroupStamp 0,'2024011'", "argument 2 holds at most 6 characters"},
        {"SPBV_GroupStamp 0,'2024.1'", "invalid period"},
        {"SPBV_GroupStamp 0,'+20241'", "invalid period"},
        {"SPBV_GroupStamp 2", "no stamp to roll back"},
        {"SPBV_GroupStamp 0,'198001','x'", "expects arguments"},
    };
    for (const Case& c : cases) expectRefused(c.call, c.why);
    // Stamps everything, so the next stamp finds nothing left.
    utility().execute("SPBV_GroupStamp 0,'198001'");
    expectRefused("SPBV_GroupStamp 0,'210012'", "no unstamped transaction to stamp");
}

TEST_F(GroupStamp, AGroupOverTheThresholdBlocksEveryStamping) {
    const auto blocked = [&] {
        // SPBV_GroupStampBlock returns the number of transactions that block stamping.
        return utilityConnection().execute("SPBV_GroupStampBlock").value(0, 0).integer();
    };
    EXPECT_EQ(blocked(), 0);
    // The items sum to 20.00 against 21.01, a variance of 1.01.
    const auto over = groupOf({{"202404", "AP", "000104", 1, "24-103", "10001", "INV-3", "10.00", ""},
                               {"202404", "AP", "000104", 2, "24-103", "10001", "INV-3", "5.00", "202401"},
                               {"202404", "AP", "000104", 3, "24-103", "10001", "INV-3", "5.00", "2024"}},
                              "21.01");
    EXPECT_EQ(blocked(), 2);  // the unstamped and the stamped item; a short stamp is listed nowhere
    expectRefused("SPBV_GroupStamp 0,'202404'", "2 transactions exceed the variance threshold");
    expectRefused("SPBV_GroupStamp 1,'202404'", "2 transactions exceed the variance threshold");
    // At a threshold of 1.01 the same variance no longer blocks, so only a variance above the
    // threshold counts.
    exec(server::DatabaseId::Utility, "UPDATE Setting SET VarianceThreshold = 1.01");
    EXPECT_EQ(blocked(), 0);
    exec(server::DatabaseId::Utility, "UPDATE Setting SET VarianceThreshold = 1");
    // Hiding the 10.00 item leaves 10.00 against 21.01.
    utility().execute("SPBV_SwitchGroupItems 2," + std::to_string(over) + ",'202404|AP|000104|1'");
    EXPECT_EQ(blocked(), 1);  // 11.01 over: the stamped item alone
}
