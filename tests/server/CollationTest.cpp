// Text compares, groups and sorts as SQL Server's default collation, SQL_Latin1_General_CP1_CI_AS,
// does: letter case ignored for every letter, accents kept apart, trailing blanks ignored. Each
// expectation is SQL Server's answer.
#include "db/Error.h"
#include "db/SqlText.h"
#include "server/Collation.h"
#include "server/EmbeddedServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using server::DatabaseId;
using server::EmbeddedSession;

namespace {

class Collation : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        utility = std::make_unique<EmbeddedSession>(folder.path(), DatabaseId::Utility);
    }

    // The column Value of a row of a server table holds `left`; the condition is asked of it.
    bool holds(const std::string& left, const std::string& condition) {
        utility->execute("DELETE FROM ServerSetting");
        utility->execute("INSERT INTO ServerSetting (Name, Value) VALUES ('row', " + db::quoteText(left) +
                         ")");
        return utility->query("SELECT " + condition + " FROM ServerSetting").integer(0, 0) == 1;
    }

    std::vector<std::string> column(const std::string& sql) {
        const db::RecordSet rs = utility->query(sql);
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r) out.push_back(rs.value(r, 0).toString());
        return out;
    }

    void fill(const std::vector<std::string>& values) {
        utility->execute("DELETE FROM ServerSetting");
        for (std::size_t i = 0; i < values.size(); ++i)
            utility->execute("INSERT INTO ServerSetting (Name, Value) VALUES ('" + std::to_string(i) +
                             "', '" + values[i] + "')");
    }

    TempFolder folder;
    std::unique_ptr<EmbeddedSession> utility;
};

TEST_F(Collation, ComparesAsSqlServer) {
    struct Case {
        const char* value;
        const char* condition;
        bool sqlServer;
    };
    const Case cases[] = {
        {"abc", "Value = 'ABC'", true},
        {"é", "Value = 'e'", false},
        {"é", "Value = 'É'", true},
        {"a ", "Value = 'a'", true},
        {" a", "Value = 'a'", false},
        {"Łódź", "Value = 'Lodz'", false},
        {"Łódź", "Value = 'ŁÓDŹ'", true},
        {"Ωmega", "Value = 'ωMEGA'", true},
        {"abc", "Value <> 'ABC  '", false},
        {"ABC", "Value IN ('x', 'abc')", true},
        {"Lodz", "Value BETWEEN 'l' AND 'M'", true},
        {"Łódź", "Value BETWEEN 'L' AND 'M'", true},
        {"Łódź", "Value > 'Z'", false},
        {"apple", "Value < 'Banana'", true},
        {"ACC'2", "Value < 'ACC-1'", true},
        {"9", "Value < 'a'", true},
        {"ŁÓDŹ", "Value LIKE 'łódź'", true},
        {"Łódź", "Value LIKE 'L%'", false},
        {"Łódź", "Value LIKE 'ł%'", true},
        {"Éclair", "Value LIKE 'e%'", false},
        {"abc", "Value LIKE 'A_C'", true},
        {"abc", "Value LIKE '[a-c]BC'", true},
        {"abc", "Value LIKE '[^a]bc'", false},
        {"a%c", "Value LIKE 'a!%c' ESCAPE '!'", true},
        {"abc", "Value LIKE 'a!%c' ESCAPE '!'", false},
        {"abc ", "Value LIKE 'abc'", true},
        {"abc", "Value LIKE 'abc '", false},
        {"x[y", "Value LIKE 'x[y'", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.value, c.condition), c.sqlServer) << c.value << " " << c.condition;
}

TEST_F(Collation, OrdersGroupsAndFindsKeysAsSqlServer) {
    fill({"Zebra", "Łódź", "Lodz", "apple", "Éclair", "eclairs", "_x", "10", "ALLIED", "Allied ", "allied"});
    EXPECT_EQ(column("SELECT Value FROM ServerSetting WHERE Value NOT LIKE 'allied' ORDER BY Value"),
              (std::vector<std::string>{"_x", "10", "apple", "Éclair", "eclairs", "Lodz", "Łódź", "Zebra"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM ServerSetting GROUP BY Value HAVING COUNT(*) > 1"),
              std::vector<std::string>{"3"});
    EXPECT_EQ(column("SELECT COUNT(DISTINCT Value) FROM ServerSetting"), std::vector<std::string>{"9"});
    EXPECT_EQ(column("SELECT MIN(Value) || '|' || MAX(Value) FROM ServerSetting WHERE Value LIKE '[lz]%'"),
              std::vector<std::string>{"Lodz|Zebra"});
    // A key differs from another in more than letter case and trailing blanks.
    utility->execute("INSERT INTO ServerSetting (Name, Value) VALUES ('Key', 'x')");
    EXPECT_THROW(utility->execute("INSERT INTO ServerSetting (Name, Value) VALUES ('KEY  ', 'x')"),
                 db::Error);
    utility->execute("INSERT INTO ServerSetting (Name, Value) VALUES ('Kéy', 'x')");
    // A join meets the rows whose keys agree in that way.
    EXPECT_EQ(column("SELECT COUNT(*) FROM ServerSetting a JOIN ServerSetting b ON b.Value = upper(a.Value) "
                     "WHERE a.Value = 'allied'"),
              std::vector<std::string>{"9"});
}

// Texts of plain ASCII take a faster way than ICU's: both ways agree on every pair. An accented
// letter put before both texts sends them ICU's way and changes no order between them.
TEST(CollationOrder, PlainTextComparesAsIcuDoes) {
    std::mt19937 random(20261215);
    const std::string alphabet = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCZabcz[\\]^_`{|}~";
    const auto text = [&] {
        std::string s(random() % 6, ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = text(), b = text();
        ASSERT_EQ(sign(server::compareText(a, b)), sign(server::compareText("é" + a, "é" + b)))
            << "'" << a << "' '" << b << "'";
    }
}

}  // namespace
