/*
 * Builds the list and count statements over VW_BV_GETTRANS from the search clause, the SYSTEM_CD
 * type filter and an optional ascending order. Both statements share conditions(), so the count
 * always covers the same rows the list shows.
 */
#include "stamp/TransactionQuery.h"

#include "db/SqlText.h"

void TransactionQuery::setSearch(std::string_view column, std::string_view text) {
    SearchClause = std::string(column) + " = " + db::quoteText(text);
}

std::string TransactionQuery::conditions(bool showStamped) const {
    std::string where = " WHERE " + SearchClause + " AND SYSTEM_CD = " + db::quoteText(TypeFilter);
    // Stamped rows are left out unless showStamped is set.
    if (!showStamped) where += " AND " + std::string(UnstampedFilter);
    return where;
}

std::string TransactionQuery::listStatement(bool showStamped) const {
    std::string sql = std::string(ListSelect) + conditions(showStamped);
    // The brackets quote the column name. With no order set, the list comes back in whatever order
    // the view gives.
    if (!ListOrderBy.empty()) sql += " ORDER BY [" + ListOrderBy + "] ASC";
    return sql;
}

std::string TransactionQuery::countStatement(bool showStamped) const {
    return std::string(CountSelect) + conditions(showStamped);
}
