/*
 * Checks the calls that change group state against the invariants of GroupInvariants.h, through
 * seeded random sequences and through fixed scenarios built on stampAndResync. A separate observer
 * session reads the state after each call, and world() dumps every table of the three schemas for
 * before-and-after comparison. The random test predicts from the state before each call whether a
 * rollback or hiding must be refused, and for which auto-batch. It then checks the refusal text
 * and that a refused call changed nothing.
 */
#include "GroupStateFixture.h"

#include "db/Error.h"
#include "db/SqlText.h"

#include <algorithm>
#include <map>

namespace {

class GroupState : public GroupStateFixture {
protected:
    server::EmbeddedSession& observer() {
        // Opened on first use and kept for the rest of the test.
        if (!observer_) observer_ = server::EmbeddedDriver(folder.path()).open(server::DatabaseId::Utility);
        return *observer_;
    }
    std::int64_t count(const std::string& sql) { return observer().query(sql).value(0, 0).integer(); }
    // The auto-batch that holds a group's record, empty when none.
    std::string batchOf(std::int64_t group) {
        // IFNULL turns a record in no batch into an empty string.
        const db::RecordSet rs = observer().query(
            "SELECT IFNULL(Batch_Id, '') FROM APDist WHERE RecordID = " + std::to_string(group));
        return std::string(rs.text(0, 0));
    }
    bool groupOpen(std::int64_t group) {
        return count("SELECT COUNT(*) FROM StampGroup WHERE Status = 'O' AND RecordID = " +
                     std::to_string(group)) > 0;
    }
    // Records marked, and groups closed, that no batch holds: what a call may have to take back.
    std::int64_t unbatchedClaims() {
        // Each marked record without a batch counts once, and each closed group whose record has
        // no batch counts once more.
        return count(
            "SELECT (SELECT COUNT(*) FROM APDist WHERE Batch_Id IS NULL AND Mark <> '') + (SELECT COUNT(*) "
            "FROM StampGroup g JOIN APDist a USING (RecordID) WHERE g.Status = 'C' AND a.Batch_Id IS NULL)");
    }

    // "group:mark" of each marked record, and the closed groups, in RecordID order.
    std::vector<std::string> marks() {
        return rows(utility(),
                    "SELECT RecordID || ':' || Mark FROM APDist WHERE Mark <> '' ORDER BY RecordID");
    }
    std::vector<std::string> closed() {
        return rows(utility(), "SELECT RecordID FROM StampGroup WHERE Status = 'C' ORDER BY RecordID");
    }
    // A group's RecordID as text, for expected lists and calls.
    std::string g(std::size_t i) const { return std::to_string(groups[i]); }
    // With mode 1, brings the item back instead.
    std::string hide(std::size_t item, int mode = 2) const {
        return "SPBV_SwitchGroupItems " + std::to_string(mode) + "," + std::to_string(items[item].group) +
               "," + db::quoteText(items[item].locator);
    }
    // Stamps every unstamped visible item and re-syncs: PO groups marked, check requests closed.
    void stampAndResync() {
        // Expected end state: the first and fifth groups are marked P and the second and sixth E.
        // The fourth, stamped before, and the seventh, newly stamped, are closed. The third stays
        // open because mode 0 leaves its short "2024" stamp in place.
        utility().execute("SPBV_GroupStamp 0,'202402'");
        utilityConnection().execute("SPBV_ReSyncAPDist");
        ASSERT_EQ(marks(), (std::vector<std::string>{g(0) + ":P", g(1) + ":E", g(4) + ":P", g(5) + ":E"}));
        ASSERT_EQ(closed(), (std::vector<std::string>{g(3), g(6)}));
    }
    void expectCoherent() { EXPECT_EQ(groupStateViolations(observer()), std::vector<std::string>{}); }

    // Every row of the three databases, read on one connection that stays open (a quicker
    // everything()).
    std::string world() {
        // Table names are read once and kept for later dumps.
        if (tables_.empty()) {
            for (const char* schema : {"main", "ARVELINE", "HALVERN"}) {
                const db::RecordSet t = observer().query(std::string("SELECT name FROM ") + schema +
                                                         ".sqlite_master WHERE type = 'table' ORDER BY name");
                for (std::size_t r = 0; r < t.rowCount(); ++r)
                    tables_.push_back(std::string(schema) + ".\"" + std::string(t.text(r, 0)) + "\"");
            }
        }
        std::string out;
        for (const std::string& table : tables_) {
            const db::RecordSet rs = observer().query("SELECT * FROM " + table);
            std::vector<std::string> rows;
            for (std::size_t r = 0; r < rs.rowCount(); ++r) {
                std::string line;
                for (std::size_t c = 0; c < rs.fieldCount(); ++c)
                    line += (rs.isNull(r, c) ? "<null>" : "'" + rs.value(r, c).toString() + "'") + ",";
                rows.push_back(line);
            }
            // Sorted so the dump depends on the rows, not on their storage order.
            std::sort(rows.begin(), rows.end());
            out += table + "\n";
            for (const std::string& line : rows) out += line + "\n";
        }
        return out;
    }

private:
    std::unique_ptr<server::EmbeddedSession> observer_;
    std::vector<std::string> tables_;
};

}  // namespace

// Random sequences of every call that changes group state; after each call the invariants hold,
// a refused call has changed nothing, and a rollback is refused exactly when it would take a
// transaction that an auto-batch holds back to no stamp, with a text naming that batch.
TEST_F(GroupState, InvariantsHoldAfterEveryCallOfRandomSequences) {
    // Kept once, after SetUp, and restored at the start of every seed.
    keepWorld();
    const std::string start = world();
    std::map<std::string, int> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        // Every sequence starts from the same world.
        restoreWorld();
        ASSERT_EQ(world(), start);
        // Each seed gives a repeatable sequence, reproducible from the trace of calls.
        server::DemoRandom random(seed * 7919);
        std::string done;
        for (int step = 0; step < 70; ++step) {
            const Call call = randomCall(random, openBatches(observer()));
            done += call.text + "\n";
            SCOPED_TRACE("seed " + std::to_string(seed) + ", calls so far:\n" + done);
            const std::string before = world();
            // Read before the call: which batches a rollback would unstamp from, whether a hiding
            // call's group is open and held by a batch, and the count of unbatched claims.
            const std::vector<std::string> blocking = call.kind == Kind::Rollback
                                                          ? batchesBlockingRollback(observer())
                                                          : std::vector<std::string>{};
            const std::string heldBy = call.group ? batchOf(call.group) : "";
            const bool open = call.group ? groupOpen(call.group) : false;
            const std::int64_t claims = unbatchedClaims();
            std::string refusal;
            try {
                utility().execute(call.text);
            } catch (const db::Error& e) {
                refusal = e.what();
            }
            if (!refusal.empty()) {
                ASSERT_EQ(world(), before) << "refused, yet changed: " << refusal;
                ++seen["refused"];
            }
            if (call.kind == Kind::Rollback) {
                // With nothing blocking, a rollback must succeed or find no stamp.
                if (blocking.empty()) {
                    ASSERT_TRUE(refusal.empty() || refusal.find("no stamp to roll back") != std::string::npos)
                        << refusal;
                }
                for (const std::string& b : blocking)
                    ASSERT_NE(refusal.find("auto-batch " + b), std::string::npos) << refusal;
                ++seen[blocking.empty() ? (refusal.empty() ? "rolled back" : "nothing to roll back")
                                        : "rollback refused for a batch"];
            }
            // A hiding or bringing-back on an open group whose record a batch holds must be
            // refused, naming that batch. UnhideAll carries no group and is not checked here.
            if ((call.kind == Kind::Hide || call.kind == Kind::Unhide || call.kind == Kind::UnhideGroup) &&
                open && !heldBy.empty()) {
                EXPECT_NE(refusal.find("auto-batch " + heldBy), std::string::npos) << refusal;
                ++seen["hiding refused for a batch"];
            }
            if (call.kind == Kind::Batch && refusal.empty()) ++seen["batch made"];
            // Counts a drop in unbatched claims after any accepted call except a re-sync.
            if (refusal.empty() && call.kind != Kind::Resync && unbatchedClaims() < claims)
                ++seen["claims taken back"];
            const std::vector<std::string> broken = groupStateViolations(observer());
            ASSERT_TRUE(broken.empty()) << broken.front();
        }
    }
    // Over all twelve seeds, each path must have happened at least once.
    for (const char* path : {"refused", "rolled back", "nothing to roll back", "rollback refused for a batch",
                             "hiding refused for a batch", "batch made", "claims taken back"})
        EXPECT_GT(seen[path], 0) << path;
}

TEST_F(GroupState, TheLastStampInForceIsWhatARollbackWouldUndo) {
    const auto last = [&] {
        return rows(utility(), "SELECT Period, Transactions, StampedAt FROM VW_LastGroupStamp");
    };
    EXPECT_EQ(last(), std::vector<std::string>{});
    // 10 = the unstamped visible items: 2 each in the first, second, fifth and seventh groups, and
    // 1 each in the third and sixth. The hidden item and the short stamp are skipped.
    utility().execute("SPBV_GroupStamp 0,'202402'");
    // A fixed StampedAt lets the row be compared whole.
    exec(server::DatabaseId::Utility, "UPDATE StampLog SET StampedAt = '2025-10-15 10:30:00'");
    EXPECT_EQ(last(), std::vector<std::string>{"202402|10|2025-10-15 10:30:00"});
    // 12 = those 10 plus the two items of the fourth and fifth groups stamped with other periods.
    // Only the prefix is compared because this row's StampedAt is the current time.
    utility().execute("SPBV_GroupStamp 1,'202403'");
    EXPECT_EQ(last().at(0).substr(0, 10), "202403|12|");
    utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(last(), std::vector<std::string>{"202402|10|2025-10-15 10:30:00"});
    // Each rollback brings back the previous stamp in force, and at last none.
    utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(last(), std::vector<std::string>{});
}

TEST_F(GroupState, ARollbackTakesBackTheMarksAndClosingsThatItsStampsBore) {
    ASSERT_NO_FATAL_FAILURE(stampAndResync());
    utility().execute("SPBV_GroupStamp 2");
    // The rollback unstamps the marked groups, so every mark goes.
    EXPECT_EQ(marks(), std::vector<std::string>{});
    // The check request stamped before keeps its closing; the one this stamp completed reopens.
    EXPECT_EQ(closed(), std::vector<std::string>{g(3)});
    // The seventh group's two items are blank again.
    EXPECT_EQ(
        value(utility(),
              "SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(Trim(PERIODSTAMP)) = 0 AND RecordID = " +
                  g(6)),
        "2");
    expectCoherent();
    EXPECT_EQ(rows(utility(), "SELECT MarkedDetails FROM VW_GetBatchStatus"), std::vector<std::string>{"0"});
}

TEST_F(GroupState, ARollbackThatWouldUnstampBatchedTransactionsIsRefusedNamingTheBatches) {
    ASSERT_NO_FATAL_FAILURE(stampAndResync());
    // The PJ entry batches the P records (first and fifth groups) as 000001; the EIS entry batches
    // the E records (second and sixth) as 000002.
    utility().execute("SPBV_AP2PJChargeEntry");
    utility().execute("SPBV_AP2EISChargeEntry");
    // 4 = two stamped items each in the first and fifth groups; 3 = the second group's two visible
    // items plus the sixth's one.
    const char* why =
        "it would take the period from transactions that were batched (auto-batch 000001 holds 4, "
        "auto-batch 000002 holds 3)";
    expectRefused("SPBV_GroupStamp 2", why);
    // A correction that only changed their period may be taken back; the stamp under it may not.
    utility().execute("SPBV_GroupStamp 1,'202403'");
    utility().execute("SPBV_GroupStamp 2");
    expectRefused("SPBV_GroupStamp 2", why);
    // Post-processing batch 000001 does not release it: the refusal still names it.
    utilityConnection().execute("SPBV_SetPOAfterPCEBatch '000001',1");
    expectRefused("SPBV_GroupStamp 2", "auto-batch 000001 holds 4");
    expectCoherent();
}

TEST_F(GroupState, ABatchedGroupKeepsItsItemsAsTheBatchWasMadeFromThem) {
    ASSERT_NO_FATAL_FAILURE(stampAndResync());
    // The EIS entry alone makes batch 000001, holding the second group's record.
    utility().execute("SPBV_AP2EISChargeEntry");
    const std::string held = "auto-batch 000001 holds the record of group " + g(1) + ": its items cannot be ";
    const struct {
        std::string call;
        std::string why;
    } cases[] = {
        {hide(2), held + "hidden"},
        {hide(4, 1), held + "brought back"},
        {"SPBV_SwitchGroupItems 3," + g(1) + ",''", held + "brought back"},
    };
    for (const auto& c : cases) expectRefused(c.call, c.why);
    // Bringing back every hidden item passes the batched group by.
    utility().execute(hide(0));
    utility().execute("SPBV_SwitchGroupItems 3,0,''");
    // Only the batched group's item stays hidden.
    EXPECT_EQ(rows(utility(), "SELECT RecordID || ':' || Hidden FROM GroupItem WHERE Hidden = 1"),
              std::vector<std::string>{g(1) + ":1"});
    expectCoherent();
}

TEST_F(GroupState, BringingBackAnUnstampedItemTakesBackItsGroupsMark) {
    ASSERT_NO_FATAL_FAILURE(stampAndResync());
    const struct {
        const char* what;
        std::string call;
    } cases[] = {
        {"the item", hide(4, 1)},
        {"the group's items", "SPBV_SwitchGroupItems 3," + g(1) + ",''"},
        {"every hidden item", "SPBV_SwitchGroupItems 3,0,''"},
    };
    // Kept once; each case below starts from the same stamped state.
    keepWorld();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restoreWorld();
        utility().execute(c.call);
        // Bringing back the unstamped 7.00 item, by any of the three calls, leaves the second
        // group not fully stamped, so its E mark goes.
        EXPECT_EQ(marks(), (std::vector<std::string>{g(0) + ":P", g(4) + ":P", g(5) + ":E"}));
        expectCoherent();
    }
    // Hiding the last visible item leaves nothing stamped to batch.
    restoreWorld();
    // Item 11 is the sixth group's only item. Once it is hidden the group has no visible item, so
    // its E mark goes.
    utility().execute(hide(11));
    EXPECT_EQ(marks(), (std::vector<std::string>{g(0) + ":P", g(1) + ":E", g(4) + ":P"}));
    expectCoherent();
}

TEST_F(GroupState, ABatchTakesNoRecordWhoseStampWasTakenSinceItWasMarked) {
    ASSERT_NO_FATAL_FAILURE(stampAndResync());
    // Clears the stamp of the first group's second item directly in the ledger.
    ledger().execute("UPDATE arveline.dbo.PJTRAN SET User1 = '' WHERE BATCH_ID = '1' AND DETAIL_NUM = 2");
    utility().execute("SPBV_AP2PJChargeEntry");
    // Only the fifth group is batched. The first group's P record is passed by and loses its mark.
    EXPECT_EQ(rows(utility(), "SELECT RecordID FROM AutoBatchDetail"), std::vector<std::string>{g(4)});
    EXPECT_EQ(marks(), (std::vector<std::string>{g(1) + ":E", g(4) + ":P", g(5) + ":E"}));
    expectCoherent();
}
