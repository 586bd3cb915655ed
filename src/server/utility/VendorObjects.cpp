/*
 * Defines the MasterVendor table, two views over it and the SPBV_UpdateVendorMap procedure, and
 * registers all of them in a DatabaseSchema through addVendorObjects. The procedure's first
 * argument picks one of four modes: clear every pair, rebuild the automatic pairs, pair one AP
 * vendor with a Vendor row by hand, or mark one AP vendor as having no vendor on purpose.
 * MapSource records how each row got its state: 'A' for automatic, 'M' for manual, and NULL for
 * nothing. The rebuild only touches rows that are not 'M'. VW_MasterVendorMap left-joins Vendor,
 * so every MasterVendor row appears whether it is paired or not.
 */
#include "server/utility/Utility.h"

namespace server::utility {
namespace {

using db::Value;

// Automatic pairs are made again from scratch; manual ones (a pair or a deliberate "no vendor")
// stay. An equal vendor id wins over an equal name; a name shared by two Solomon vendors maps to
// neither.
long long mapAutomatically(ProcedureContext& c) {
    // IS NOT treats NULL as a value, so rows whose MapSource is NULL are cleared as well. A plain
    // <> would give NULL for those rows and skip them.
    c.run("UPDATE MasterVendor SET Sol4_VendorID = NULL, MapSource = NULL WHERE MapSource IS NOT 'M'");
    // The id pass runs first and marks its rows 'A'. The name pass only takes rows where MapSource
    // IS NULL, so a row already paired by id is never re-paired by name.
    const long long byId = c.run(R"(UPDATE MasterVendor SET Sol4_VendorID = v.VendId, MapSource = 'A'
               FROM Vendor v
              WHERE v.VendId = MasterVendor.AP_VendorShortID AND MasterVendor.MapSource IS NULL)");
    // Names are trimmed and compared case-insensitively, and only names held by exactly one Vendor
    // row survive HAVING, so MIN(VendId) is that single vendor. For example, two rows both named
    // "Acme" form a group of 2 and are dropped. The sum counts rows paired by either pass; rows
    // cleared by the first statement are not counted.
    return byId + c.run(R"(UPDATE MasterVendor SET Sol4_VendorID = n.VendId, MapSource = 'A'
               FROM (SELECT trim(Name) COLLATE SQL_Latin1_General_CP1_CI_AS AS NameKey, MIN(VendId) AS VendId
                       FROM Vendor GROUP BY 1 HAVING COUNT(*) = 1) n
              WHERE n.NameKey = trim(MasterVendor.AP_VendorName) COLLATE SQL_Latin1_General_CP1_CI_AS
                AND MasterVendor.MapSource IS NULL)");
}

// Modes 3 and 4 call this first, so an unknown short id fails the procedure instead of updating
// zero rows without any sign.
void requireApVendor(ProcedureContext& c, const std::string& shortId) {
    if (countOf(c, "SELECT COUNT(*) FROM MasterVendor WHERE AP_VendorShortID = ?1", {shortId}) == 0)
        c.fail("unknown AP vendor " + echo(shortId));
}

// a[0] is the mode, a[1] the AP short id and a[2] the Vendor id, both trimmed before use. Every
// branch reports its changed-row count, and the procedure returns no rows.
db::RecordSet updateVendorMap(ProcedureContext& c, const std::vector<Value>& a) {
    requireMode(c, a[0], {1, 2, 3, 4});
    const std::string apVendor = trimmed(a[1]);
    const std::string solomonVendor = trimmed(a[2]);
    switch (a[0].integer()) {
        case 1:
            // Mode 1 clears manual pairs too and resets MapSource to NULL, so a later mode 2
            // treats every row as open.
            c.reportChanged(c.run("UPDATE MasterVendor SET Sol4_VendorID = NULL, MapSource = NULL"));
            break;
        case 2: c.reportChanged(mapAutomatically(c)); break;
        case 3:
            requireApVendor(c, apVendor);
            if (countOf(c, "SELECT COUNT(*) FROM Vendor WHERE VendId = ?1", {solomonVendor}) == 0)
                c.fail("unknown Solomon vendor " + echo(solomonVendor));
            // The 'M' keeps this pair through later automatic rebuilds.
            c.reportChanged(c.run(
                "UPDATE MasterVendor SET Sol4_VendorID = ?2, MapSource = 'M' WHERE AP_VendorShortID = ?1",
                {apVendor, solomonVendor}));
            break;
        default:
            requireApVendor(c, apVendor);
            // A NULL vendor marked 'M' records a deliberate "no vendor" that mode 2 leaves alone.
            // Mode 1's NULL MapSource does not.
            c.reportChanged(c.run(
                "UPDATE MasterVendor SET Sol4_VendorID = NULL, MapSource = 'M' WHERE AP_VendorShortID = ?1",
                {apVendor}));
    }
    return noRows();
}

}  // namespace

// The AP vendors and the Solomon vendor each one is paid as.
void addVendorObjects(DatabaseSchema& s) {
    // The CHECK admits 'A', 'M' or NULL. Because AP_VendorShortID is UNIQUE, each per-vendor
    // update in the procedure touches at most one row.
    s.tables.push_back(R"(CREATE TABLE MasterVendor (
            AP_VendorID      CHAR(10) NOT NULL PRIMARY KEY,
            AP_VendorShortID CHAR(10) NOT NULL UNIQUE,
            AP_VendorName    CHAR(60) NOT NULL,
            Sol4_VendorID    CHAR(15),
            MapSource        CHAR(1)  CHECK (MapSource IN ('A', 'M'))))");
    // Unpaired rows still appear, with an empty vendor name and the IFNULL defaults for the id and
    // MapSource. The trailing list types the computed columns.
    s.views.push_back(
        {"VW_MasterVendorMap",
         R"(SELECT rtrim(m.AP_VendorName) COLLATE SQL_Latin1_General_CP1_CI_AS AS AP_VendorName, m.AP_VendorID,
                                 m.AP_VendorShortID, rtrim(IFNULL(v.Name, '')) COLLATE SQL_Latin1_General_CP1_CI_AS AS Sol4_VendorName,
                                 IFNULL(v.VendId, '00000') COLLATE SQL_Latin1_General_CP1_CI_AS AS Sol4_VendorID,
                                 IFNULL(m.MapSource, '') COLLATE SQL_Latin1_General_CP1_CI_AS AS MapSource
                            FROM MasterVendor m
                            LEFT JOIN Vendor v ON v.VendId = m.Sol4_VendorID)",
         {{"AP_VendorName", db::Type::Text, 0},
          {"Sol4_VendorName", db::Type::Text, 0},
          {"Sol4_VendorID", db::Type::Text, 0},
          {"MapSource", db::Type::Text, 0}}});
    s.views.push_back({"VW_S4VendorList", "SELECT VendId AS Vendor, Name, Status FROM Vendor", {}});
    // The argument widths 10 and 15 match the widths of AP_VendorShortID and Sol4_VendorID.
    s.procedures.add({"SPBV_UpdateVendorMap",
                      {ArgType::Integer, ArgType::Text, ArgType::Text},
                      updateVendorMap,
                      0,
                      {0, 10, 15}});
}

}  // namespace server::utility
