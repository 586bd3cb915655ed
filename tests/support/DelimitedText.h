#pragma once

#include <QString>

#include <vector>

// Reads tab- or comma-separated text as a spreadsheet does (RFC 4180): a field in double quotes
// may hold the delimiter, line breaks and doubled quotes; lines end with CR LF or LF.
struct ReadField {
    QString text;
    bool quoted = false;

    friend bool operator==(const ReadField&, const ReadField&) = default;
};
using ReadLine = std::vector<ReadField>;

inline std::vector<ReadLine> readDelimited(const QString& text, QChar delimiter) {
    std::vector<ReadLine> lines;
    ReadLine line;
    ReadField field;
    bool inQuotes = false;
    bool fieldStarted = false;
    const auto endField = [&] {
        line.push_back(field);
        field = {};
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"') {
                field.text += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field.text += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == u'"' && !fieldStarted) {
            inQuotes = field.quoted = fieldStarted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            endField();
            lines.push_back(line);
            line.clear();
        } else {
            field.text += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !line.empty()) {
        endField();
        lines.push_back(line);
    }
    return lines;
}
