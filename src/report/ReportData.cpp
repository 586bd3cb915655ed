/*
 * Turns a report definition and one run's parameter values into the statement the server runs, and
 * reads the rows and the chart's figures. Numbers go in as decimal integers rebuilt from their
 * parse, texts as quoted literals, and a parameter with choices must match one of them.
 * fetchReportData builds the statement first, so every check fails before the database is reached.
 */
#include "report/ReportData.h"

#include "db/SqlText.h"
#include "ui/ServerObjects.h"

#include <QRegularExpression>

#include <stdexcept>

namespace report {
namespace {

[[noreturn]] void refuse(const QString& why) {
    throw std::runtime_error(why.toStdString());
}

QString named(const Parameter& p) {
    return QStringLiteral("Parameter %1 (%2)").arg(p.index).arg(p.name);
}

// A number parameter's value as the server gets it: whole, in decimal, without blanks around.
std::string wholeNumber(const Parameter& p, const QString& value) {
    // At most 18 digits, so any match fits a long long: " -42 " goes in as -42, while "4.5" or
    // "1e3" is refused.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    const QString trimmed = value.trimmed();
    if (!digits.match(trimmed).hasMatch())
        refuse(QStringLiteral("%1 must be a whole number, not \"%2\".").arg(named(p), value));
    return std::to_string(trimmed.toLongLong());
}

// The text a page shows for the value: its choice's, else the value without blanks around it. A
// parameter with choices takes no other value.
QString shown(const Parameter& p, const QString& value, const QString& file) {
    if (p.choices.empty()) return value.trimmed();
    QStringList allowed;
    for (const auto& [choice, text] : p.choices) {
        // Number choices compare by value, so "007" matches a choice "7"; text choices compare
        // exactly, blanks included.
        const bool same = p.kind == Parameter::Kind::Number
                              ? choice.toLongLong() == value.trimmed().toLongLong()
                              : choice == value;
        if (same) return text;
        allowed << choice;
    }
    refuse(QStringLiteral("%1 is \"%2\"; report file %3 takes %4.")
               .arg(named(p), value, file, allowed.join(QStringLiteral(", "))));
}

}  // namespace

std::string sourceStatement(const ReportDefinition& definition, const ParameterValues& values) {
    // Every given index is checked first, so a value for a parameter the report lacks fails even
    // when the rest are right.
    for (const auto& [index, value] : values)
        if (index < 0 || index >= static_cast<int>(definition.parameters.size()))
            refuse(QStringLiteral("Report file %1 has no parameter %2.").arg(definition.file).arg(index));
    std::string statement = definition.source.toStdString();
    if (!definition.sort.empty()) {
        // The view is wrapped to give its order: keys Name and Total descending give SELECT * FROM
        // source ORDER BY [Name] ASC, [Total] DESC.
        statement = "SELECT * FROM " + statement + " ORDER BY ";
        for (std::size_t i = 0; i < definition.sort.size(); ++i)
            statement += (i ? ", [" : "[") + definition.sort[i].field.toStdString() +
                         (definition.sort[i].descending ? "] DESC" : "] ASC");
    }
    for (const Parameter& p : definition.parameters) {
        const auto value = values.find(p.index);
        if (value == values.end())
            refuse(QStringLiteral("%1 of report file %2 is not set.").arg(named(p), definition.file));
        // The first parameter follows the source after a blank and each later one after a comma,
        // as in source 5,'x'.
        statement += p.index == 0 ? " " : ",";
        statement += p.kind == Parameter::Kind::Number ? wholeNumber(p, value->second)
                                                       : db::quoteText(value->second.toStdString());
        // Called only for its check; fetchReportData builds the shown text again.
        shown(p, value->second, definition.file);
    }
    return statement;
}

ReportData fetchReportData(const ReportDefinition& definition, const ParameterValues& values,
                           db::Database& database) {
    ReportData data;
    const std::string statement = sourceStatement(definition, values);
    for (const Parameter& p : definition.parameters) {
        // at cannot throw here: sourceStatement has already refused any parameter without a value.
        const QString& value = values.at(p.index);
        data.parameters.push_back(value);
        data.shownParameters.push_back(shown(p, value, definition.file));
    }
    try {
        data.rows = database.openRecordSet(statement);
    } catch (const db::Error& e) {
        // A server error about the source object becomes the text that names it; any other
        // db::Error is rethrown unchanged.
        if (const auto missing = ui::missingObjectText(e, definition.source.toStdString())) refuse(*missing);
        throw;
    }
    if (definition.chart) data.figures = database.openRecordSet(definition.chart->view.toStdString());
    return data;
}

}  // namespace report
