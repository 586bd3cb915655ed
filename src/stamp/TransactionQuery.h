#pragma once

#include <optional>
#include <string>
#include <string_view>

// The main window's query state: the pieces of the transaction list's statement.
class TransactionQuery {
public:
    static constexpr std::string_view ListSelect = "SELECT * FROM VW_BV_GETTRANS";
    static constexpr std::string_view CountSelect = "SELECT COUNT(*) FROM VW_BV_GETTRANS";
    static constexpr std::string_view UnstampedFilter = "(PERIODSTAMP = '' OR PERIODSTAMP IS NULL)";

    // The search: the column must equal the text exactly; the text travels as a quoted literal.
    void setSearch(std::string_view column, std::string_view text);
    bool hasSearch() const { return !SearchClause.empty(); }
    void setTypeFilter(std::string_view code) { TypeFilter = code; }
    const std::string& typeFilter() const { return TypeFilter; }
    // The column to sort by, ascending; none drops the order.
    void setOrderBy(std::optional<std::string_view> column) {
        ListOrderBy = column ? std::string(*column) : std::string();
    }
    const std::string& orderBy() const { return ListOrderBy; }  // empty for none

    std::string listStatement(bool showStamped) const;
    std::string countStatement(bool showStamped) const;

private:
    std::string conditions(bool showStamped) const;

    std::string SearchClause;
    std::string TypeFilter = "CN";
    std::string ListOrderBy;
};
