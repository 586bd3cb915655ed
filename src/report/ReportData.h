#pragma once

#include "db/Database.h"
#include "db/RecordSet.h"
#include "report/ReportDefinition.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

// The parameter values of one run, by index, as texts.
using ParameterValues = std::map<int, QString>;

// What one run of a report reads: its rows, the chart's figures, and the parameters it ran with.
struct ReportData {
    db::RecordSet rows;
    std::optional<db::RecordSet> figures;
    std::vector<QString> parameters;  // by index, as given
    // The text a page shows for each parameter: its choice's text, else its value without blanks
    // around it.
    std::vector<QString> shownParameters;
};

// The statement that reads the report's rows: the view's rows in the report's order, or the
// procedure called with the parameters in index order, numbers in decimal and texts as quoted literals. A
// missing or unknown parameter, or a value the report does not take (no number, or none of its choices),
// throws std::runtime_error.
std::string sourceStatement(const ReportDefinition& definition, const ParameterValues& values);

// Runs the source statement and reads the chart's view on the database. Failures throw
// std::runtime_error (db::Error from the server); a source object the server lacks is named, with
// the script that creates it.
ReportData fetchReportData(const ReportDefinition& definition, const ParameterValues& values,
                           db::Database& database);

}  // namespace report
