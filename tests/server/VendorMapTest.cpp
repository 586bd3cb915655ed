/*
 * Tests the utility database's vendor map, which pairs each AP vendor with a vendor added by
 * addVendor, through SPBV_UpdateVendorMap and the views VW_MasterVendorMap and VW_S4VendorList.
 * Each AP vendor seeded in SetUp triggers one matching rule: same id, same name, an ambiguous
 * name, a manual pair, an outdated automatic pair, or no match. Results are read back as
 * pipe-joined rows.
 */
#include "ServerFixture.h"

namespace {

class VendorMap : public ServerFixture {
protected:
    void SetUp() override {
        addVendor("10001", "Atlas Glass");
        addVendor("10002", "Beacon Steel");
        addVendor("10003", "Cedar Supply");
        addVendor("10004", "Cedar Supply");
        addVendor("10005", "O'Brien Paving");
        addApVendor("A1", "10001", "ATLAS GLASS");                      // same id
        addApVendor("A2", "20002", " beacon steel ");                   // same name
        addApVendor("A3", "20003", "Cedar Supply");                     // two Solomon vendors of that name
        // The last two arguments are a prior pairing and its source. M is kept by a refresh, while
        // A is recomputed: A5 moves from 10005 to 10002 because its id matches.
        addApVendor("A4", "20004", "O'Brien Paving Co", "10005", "M");  // a manual pair
        addApVendor("A5", "10002", "Beacon Steel Corp", "10005", "A");  // an outdated automatic pair
        addApVendor("A6", "80006", "City Water Department");            // no Solomon vendor
    }

    // Rows are sorted by AP id so the comparisons do not depend on the order the view returns them
    // in.
    std::vector<std::string> map() {
        return rows(
            utility(),
            "SELECT AP_VendorID, Sol4_VendorID, MapSource FROM VW_MasterVendorMap ORDER BY [AP_VendorID]");
    }
};

}  // namespace

TEST_F(VendorMap, UpdatesByIdThenByNameAndKeepsManualPairs) {
    // Mode 2 refreshes the map. A1 matches by id, A2 matches by a name that differs only in case
    // and blanks, A3 is ambiguous and gets 00000 with an empty source, A4's manual pair stays, and
    // A6 has no match.
    utility().execute("SPBV_UpdateVendorMap 2,'',''");
    EXPECT_EQ(map(), (std::vector<std::string>{"A1|10001|A", "A2|10002|A", "A3|00000|", "A4|10005|M",
                                               "A5|10002|A", "A6|00000|"}));
    // Names differ as on SQL Server: "ATLAS GLASS" is "Atlas Glass", but a blank before a name counts.
    EXPECT_EQ(rows(utility(),
                   "SELECT AP_VendorID FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName  ORDER BY "
                   "[AP_VendorID]  ASC "),
              (std::vector<std::string>{"A2", "A3", "A4", "A5", "A6"}));
    // Mode 3 sets a manual pair, A6 to 10004. Mode 4 on 10001 leaves A1 at 00000 marked M, and the
    // mode 2 refresh that follows keeps both manual results.
    utility().execute("SPBV_UpdateVendorMap 3,'80006','10004'");
    utility().execute("SPBV_UpdateVendorMap 4,'10001','10004'");
    utility().execute("SPBV_UpdateVendorMap 2,'',''");
    EXPECT_EQ(map(), (std::vector<std::string>{"A1|00000|M", "A2|10002|A", "A3|00000|", "A4|10005|M",
                                               "A5|10002|A", "A6|10004|M"}));
    const struct {
        const char* count;
        const char* expected;
    } views[] = {
        {"SELECT Count(*) FROM VW_MasterVendorMap ", "6"},
        {"SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ", "2"},
        {"SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorShortID <> Sol4_VendorID ", "5"},
        {"SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName ", "6"},
    };
    for (const auto& v : views) EXPECT_EQ(value(utility(), v.count), v.expected) << v.count;
    // A4's name comes from vendor 10005, with its quote intact.
    EXPECT_EQ(value(utility(), "SELECT Sol4_VendorName FROM VW_MasterVendorMap WHERE AP_VendorID = 'A4'"),
              "O'Brien Paving");
    // Mode 1 clears every pair, manual ones included, leaving all six at 00000.
    utility().execute("SPBV_UpdateVendorMap 1,'',''");
    EXPECT_EQ(value(utility(), "SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' "),
              "6");
}

TEST_F(VendorMap, ListsSolomonVendorsByName) {
    // Both Cedar Supply vendors are listed, distinguished only by their ids.
    EXPECT_EQ(rows(utility(), "SELECT Name, Vendor FROM VW_S4VendorList  ORDER BY [NAME] "),
              (std::vector<std::string>{"Atlas Glass|10001", "Beacon Steel|10002", "Cedar Supply|10003",
                                        "Cedar Supply|10004", "O'Brien Paving|10005"}));
}

TEST_F(VendorMap, RefusesWrongArgumentsAndChangesNothing) {
    const struct {
        const char* call;
        const char* why;
    } cases[] = {
        {"SPBV_UpdateVendorMap 0,'10001','10001'", "unknown mode 0"},
        {"SPBV_UpdateVendorMap 5,'10001','10001'", "unknown mode 5"},
        {"SPBV_UpdateVendorMap 3,'99999','10001'", "unknown AP vendor '99999'"},
        {"SPBV_UpdateVendorMap 3,'80006','99999'", "unknown Solomon vendor '99999'"},
        {"SPBV_UpdateVendorMap 3,'80006',''", "unknown Solomon vendor ''"},
        {"SPBV_UpdateVendorMap 4,'O''Hare',''", "unknown AP vendor 'O'Hare'"},
    };
    // Each call is passed with the text its refusal must carry. In the last case the doubled quote
    // arrives in the message as a single quote.
    for (const auto& c : cases) expectRefused(c.call, c.why);
}
