/*
 * Builds the group-state world, draws random calls over it, and saves and restores its rows so
 * that each random sequence can start from the same state. SetUp records each group's RecordID in
 * groups, and each item with its group and locator in items, in the order the world lists them.
 * kBlockingItem is an index into items, so that order must stay as written. randomCall reads both
 * vectors. keepWorld must run before restoreWorld, which reads the file keepWorld writes.
 */
#include "GroupStateFixture.h"

#include "db/SqlText.h"

using db::Value;

void GroupStateFixture::SetUp() {
    struct Group {
        std::vector<Tran> items;
        const char* amount;
        const char* po;
        const char* item;
    };
    // Every item shares fiscal period, system, project and vendor; only batch, detail, invoice,
    // amount and stamp vary.
    const auto tran = [](const char* batch, int detail, const char* invoice, const char* amount,
                         Value stamp) {
        return Tran{"202401", "AP", batch, detail, "24-101", "10001", invoice, amount, std::move(stamp)};
    };
    // A group with a PO and an item ends as an item line, one with a PO alone as a PO record, and
    // one with neither as a check request. By group, items take the indexes 0-1, 2-4, 5-6, 7,
    // 8-10, 11 and 12-13. The second group sums 5 + 5 + 7 = 17 against 10.00 until its 7.00 item
    // is hidden.
    const Group world[] = {
        {{tran("1", 1, "INV-1", "10.00", Value()), tran("1", 2, "INV-1", "20.00", "")}, "30.00", "PO-1", ""},
        // Over the threshold while the third item is visible.
        {{tran("2", 1, "INV-2", "5.00", Value()), tran("2", 2, "INV-2", "5.00", "  "),
          tran("2", 3, "INV-2", "7.00", "")},
         "10.00",
         "PO-1",
         "EQ-1"},
        {{tran("3", 1, "INV-3", "3.00", "2024"), tran("3", 2, "INV-3", "4.00", "")}, "7.00", "", ""},
        {{tran("4", 1, "INV-4", "8.00", "202312")}, "8.00", "", ""},
        {{tran("ADJ'5", 1, "INV-5", "1.00", "   "), tran("ADJ'5", 2, "INV-5", "2.00", Value()),
          tran("ADJ'5", 3, "INV-5", "3.00", "202311")},
         "6.00",
         "PO-2",
         ""},
        {{tran("6", 1, "INV-6", "2.50", Value())}, "2.50", "PO-2", "EQ-2"},
        {{tran("7", 1, "INV-7", "4.00", ""), tran("7", 2, "INV-7", "4.00", "")}, "8.00", "", ""},
    };
    for (const Group& g : world) {
        groups.push_back(groupOf(g.items, g.amount, g.po, g.item));
        // Items are pushed in the same order as their groups, which is what fixes each item's
        // index.
        for (const Tran& t : g.items) items.push_back({groups.back(), t.locator()});
    }
    // A clerk has hidden the extra item; bringing it back blocks every stamping again.
    utility().execute("SPBV_SwitchGroupItems 2," + std::to_string(items[kBlockingItem].group) + "," +
                      db::quoteText(items[kBlockingItem].locator));
}

GroupStateFixture::Call GroupStateFixture::randomCall(server::DemoRandom& r,
                                                      const std::vector<std::string>& batches) const {
    static const char* const periods[] = {"202402", "202403", "202404"};
    // Clerks hide and bring back the item that blocks the stampings more often than others.
    const Item& item = r.chance(0.3) ? items[kBlockingItem] : items[r.below(items.size())];
    // The group for a whole-group bring-back is drawn apart from the item, so it may differ from
    // the item's group.
    const std::int64_t group = groups[r.below(groups.size())];
    const auto switchItem = [&](int mode) {
        return "SPBV_SwitchGroupItems " + std::to_string(mode) + "," + std::to_string(item.group) + "," +
               db::quoteText(item.locator);
    };
    // Sixteen equally likely cases weight the kinds: 3 in 16 are mode 0 stamps, 2 each are
    // rollbacks, hidings and re-syncs, and 1 each is every other kind.
    switch (r.below(16)) {
        case 0:
        case 1:
        case 2: return {Kind::Stamp, "SPBV_GroupStamp 0,'" + std::string(periods[r.below(3)]) + "'"};
        case 3: return {Kind::Stamp, "SPBV_GroupStamp 1,'" + std::string(periods[r.below(3)]) + "'"};
        case 4:
        case 5: return {Kind::Rollback, "SPBV_GroupStamp 2"};
        case 6:
        case 7: return {Kind::Hide, switchItem(2), item.group};
        case 8: return {Kind::Unhide, switchItem(1), item.group};
        case 9: return {Kind::UnhideAll, "SPBV_SwitchGroupItems 3,0,''"};
        case 10:
            return {Kind::UnhideGroup, "SPBV_SwitchGroupItems 3," + std::to_string(group) + ",''", group};
        case 11:
        case 12: return {Kind::Resync, "SPBV_ReSyncAPDist"};
        case 13: return {Kind::Batch, "SPBV_AP2PJChargeEntry"};
        case 14: return {Kind::Batch, "SPBV_AP2EISChargeEntry"};
        default:
            // Post-processes a batch drawn from those open, or a fixed id when none is open.
            return {Kind::PostProcess,
                    "SPBV_SetPOAfterPCEBatch " +
                        db::quoteText(batches.empty() ? "000999" : batches[r.below(batches.size())]) + ",1"};
    }
}

std::vector<std::string> GroupStateFixture::openBatches(db::Session& utility) {
    const db::RecordSet rs = utility.query("SELECT Batch_Id FROM AutoBatch WHERE Status = 'O'");
    std::vector<std::string> out;
    // Each open auto-batch's id, in whatever order the query returns them.
    for (std::size_t r = 0; r < rs.rowCount(); ++r) out.emplace_back(rs.text(r, 0));
    return out;
}

namespace {

std::filesystem::path keptFile(const std::filesystem::path& folder) {
    return folder / "kept.db";
}

}  // namespace

void GroupStateFixture::keepWorld() {
    // VACUUM INTO will not write over a file that already holds data, so the previous copy goes
    // first.
    std::filesystem::remove(keptFile(folder.path()));
    // Copies the utility session's database into the file as one consistent snapshot.
    exec(server::DatabaseId::Utility, "VACUUM INTO ?1", {keptFile(folder.path()).string()});
}

void GroupStateFixture::restoreWorld() {
    // Opened straight on the server file, beside any sessions already open on it.
    db::sqlite::Connection c = server::openServerFile(server::serverFile(folder.path()));
    c.prepare("ATTACH ?1 AS kept").bind(1, keptFile(folder.path()).string()).step();
    std::vector<std::string> tables;
    {
        db::sqlite::Statement list =
            c.prepare("SELECT name FROM kept.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
        while (list.step()) tables.emplace_back(list.text(0));
    }
    // BEGIN IMMEDIATE takes the write lock at once, and every delete and reinsert runs in that one
    // transaction. Other connections see the old rows or the kept ones, never a mix. Rows are
    // replaced inside the file rather than the file itself, and SELECT * lines up because kept was
    // copied from the same tables.
    std::string sql = "BEGIN IMMEDIATE;";
    for (const std::string& t : tables)
        sql += "DELETE FROM main.\"" + t + "\"; INSERT INTO main.\"" + t + "\" SELECT * FROM kept.\"" + t +
               "\";";
    c.exec(sql + "COMMIT; DETACH kept");
}
