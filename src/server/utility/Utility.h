#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"
#include "server/ClientText.h"
#include "server/Procedures.h"
#include "server/Schema.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The utility database VESK_UTIL, one file per area; each adds its tables, indexes, views and
// procedures to the schema. docs/server.md describes the whole.
namespace server::utility {

void addSettings(DatabaseSchema& s);
void addVendorObjects(DatabaseSchema& s);
void addApDistObjects(DatabaseSchema& s);
void addInvoiceChoiceObjects(DatabaseSchema& s);
void addGroupObjects(DatabaseSchema& s);
void addStampObjects(DatabaseSchema& s);
void addGroupStateObjects(DatabaseSchema& s);
void addResyncObjects(DatabaseSchema& s);
void addBatchObjects(DatabaseSchema& s);
void addStatusObjects(DatabaseSchema& s);
void addJournalObjects(DatabaseSchema& s);
void addReportObjects(DatabaseSchema& s);

// Views that several objects read: VW_GroupFigures (one row per open group: its visible items,
// their amount, how many carry a period) and VW_GLJMarked (the journal records a GL journal batch
// takes).

// SQL shared by several objects.
// A group item (alias i) and its project transaction (alias t) share the transaction's key.
std::string keyJoin(std::string_view t, std::string_view i);
// The length of a transaction's period stamp without surrounding blanks; null counts as empty.
std::string stampLength(std::string_view t);

// The statements of SPBV_GetInvoiceMapping, run in this order in its one transaction; the second
// takes the project as ?1 and the vendor as ?2.
const std::array<const char*, 2>& invoiceChoiceStatements();

// Procedure helpers.
std::int64_t countOf(ProcedureContext& c, std::string_view sql, const std::vector<db::Value>& params = {});
void requireMode(ProcedureContext& c, const db::Value& mode, std::initializer_list<int> known);
// A group's state stands on its stamps: the record of a group keeps its mark, and the group stays
// closed, only while every visible transaction of the group carries a period, unless a batch
// holds the record. Takes back the marks and closings of the records `records` selects (a SELECT
// of RecordIDs) that the stamps no longer bear out. Few records are looked up one by one; many
// are met in a pass over the marked and the closed.
enum class Records { Few, Many };
void settleGroups(ProcedureContext& c, const std::string& records, Records count = Records::Many);
// The same for records whose groups are known to be open: only marks can be taken back.
void takeBackMarks(ProcedureContext& c, const std::string& records, Records count = Records::Many);
// Refuses a change of group `id` while an auto-batch holds its record, naming the batch.
void requireUnbatched(ProcedureContext& c, const db::Value& id, const std::string& change);
// A text argument without surrounding blanks.
std::string trimmed(const db::Value& text);
inline db::RecordSet noRows() {
    return {};
}

// The statement behind SPBV_APDistReport for a selection from 0 to 4.
std::string apDistReportSelect(int selection);

}  // namespace server::utility
