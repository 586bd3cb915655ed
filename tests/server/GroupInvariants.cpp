#include "GroupInvariants.h"

namespace {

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
    return lines(utility, std::string(R"(
WITH items AS (
  SELECT i.RecordID, COUNT(*) AS Visible, SUM(length(trim(IFNULL(t.User1, ''))) > 4) AS Stamped
    FROM GroupItem i JOIN ARVELINE.PJTRAN t ON )") +
                              kKey + R"(
   WHERE i.Hidden = 0 GROUP BY i.RecordID),
state AS (
  SELECT a.RecordID, a.PO, a.Item, a.Mark, a.Batch_Id, g.Status AS GroupStatus, b.Status AS BatchStatus,
         IFNULL(x.Visible, 0) AS Visible, IFNULL(x.Stamped, 0) AS Stamped,
         IFNULL(x.Visible, 0) > 0 AND x.Stamped = x.Visible AS Full
    FROM APDist a
    LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
    LEFT JOIN items x ON x.RecordID = a.RecordID
    LEFT JOIN AutoBatch b ON b.Batch_Id = a.Batch_Id)
SELECT RecordID || ': batched, with ' || (Visible - Stamped) || ' unstamped transactions' FROM state
 WHERE Batch_Id IS NOT NULL AND Stamped < Visible
UNION ALL
SELECT RecordID || ': marked ' || Mark || ' without a fully stamped open PO group of that kind' FROM state
 WHERE Batch_Id IS NULL AND Mark <> ''
   AND NOT (GroupStatus = 'O' AND PO <> '' AND Full AND Mark = CASE WHEN Item <> '' THEN 'E' ELSE 'P' END)
UNION ALL
SELECT RecordID || ': group closed without a batch, but not a fully stamped check request' FROM state
 WHERE Batch_Id IS NULL AND GroupStatus = 'C' AND NOT (PO = '' AND Full)
UNION ALL
SELECT RecordID || ': group ' || IFNULL(GroupStatus, 'missing') || ' under batch ' || Batch_Id || ' ' ||
       IFNULL(BatchStatus, 'missing') FROM state
 WHERE Batch_Id IS NOT NULL AND (BatchStatus IS NULL OR GroupStatus IS NULL
                                 OR (GroupStatus = 'C') <> (BatchStatus = 'C'))
 ORDER BY 1)");
}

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
