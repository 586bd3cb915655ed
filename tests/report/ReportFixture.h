#pragma once

#include "server/ServerFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The server the status reports are checked against: nine AP records of three vendors at every
// stage (not linked, in open groups stamped or not, over and within the variance threshold,
// marked for a batch, in a PO or an EIS batch, closed), their Solomon transactions, and three
// auto-batches, one of 40 lines over two projects. Reports run as of 01/15/2026 09:30, in US
// English.
class ReportFixture : public ServerFixture {
protected:
    ReportFixture();
    ~ReportFixture() override;

    static QString reportFile(const char* name);
    static QDateTime runAt();

    // A money value as the server stores it.
    static db::Value money(const char* amount);
    // A sum of money as the server computes it through SQL, read as a decimal.
    db::Decimal serverSum(const std::string& sql);

private:
    QLocale previous_;
};
