/*
 * Holds queries that tests run on the utility session, each returning the first column of every
 * row as text. One returns the rows that server::groupStateRules reports. The other returns the
 * batch ids that stand in the way of rolling back the latest stamp.
 */
#include "GroupInvariants.h"

#include "server/ServerCheck.h"

namespace {

// Joins a ledger row t to a group item i on their four key columns.
constexpr const char* kKey =
    "t.fiscalno = i.fiscalno AND t.system_cd = i.system_cd AND t.batch_id = i.batch_id AND "
    "t.detail_num = i.detail_num";

std::vector<std::string> lines(db::Session& s, const std::string& sql) {
    const db::RecordSet rs = s.query(sql);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) out.push_back(rs.value(r, 0).toString());
    return out;
}

}  // namespace

std::vector<std::string> groupStateViolations(db::Session& utility) {
    return lines(utility, server::groupStateRules());
}

// Takes the newest stamp not yet rolled back and its log items, found by ItemID range. It keeps
// the ledger rows still holding the stamp's period, then their visible group items whose APDist
// row has a batch id. The distinct batch ids come back sorted.
std::vector<std::string> batchesBlockingRollback(db::Session& utility) {
    return lines(utility, std::string(R"(
WITH last AS (SELECT * FROM StampLog WHERE RolledBackAt IS NULL ORDER BY StampID DESC LIMIT 1)
SELECT DISTINCT a.Batch_Id
  FROM last s
  JOIN StampLogItem l ON l.ItemID BETWEEN s.FirstItem AND s.LastItem
  JOIN ARVELINE.PJTRAN t ON t.fiscalno = l.fiscalno AND t.system_cd = l.system_cd AND t.batch_id = l.batch_id
                        AND t.detail_num = l.detail_num AND t.User1 = s.Period
  JOIN GroupItem i ON )") + kKey +
                              R"( AND i.Hidden = 0
  JOIN APDist a ON a.RecordID = i.RecordID AND a.Batch_Id IS NOT NULL
 WHERE length(trim(IFNULL(l.PrevUser1, ''))) <= 4
 ORDER BY 1)");
}
