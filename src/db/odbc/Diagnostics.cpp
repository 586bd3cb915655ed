/*
 * Turns an ODBC handle's diagnostic records into db::Error values. diagnosticsError reads records
 * from 1 until SQLGetDiagRecW stops succeeding. check throws that error for a failed return code.
 * withoutSecrets rebuilds an error with given substrings masked, keeping its SQLSTATE and native
 * code.
 */
#include "db/odbc/Diagnostics.h"

#include "db/odbc/Utf16.h"

#include <algorithm>

namespace db::odbc {

Error diagnosticsError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call) {
    std::string text;
    std::string firstState;
    long firstNative = 0;
    std::vector<SQLWCHAR> message(512);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        auto read = [&] {
            return SQLGetDiagRecW(handleType, handle, record, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
        };
        SQLRETURN rc = read();
        // When the text did not fit, length is its full size in characters without the terminator,
        // so the buffer grows to length + 1 and the same record is read again; a 700-character
        // message grows 512 to 701.
        if (rc == SQL_SUCCESS_WITH_INFO && static_cast<std::size_t>(length) >= message.size()) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = read();
        }
        if (!succeeded(rc)) break;
        const std::size_t shown = std::min(static_cast<std::size_t>(length), message.size() - 1);
        if (record == 1) {
            std::size_t stateLength = 0;
            while (stateLength < 5 && state[stateLength] != 0) ++stateLength;
            firstState = toUtf8(state, stateLength);
            firstNative = native;
        } else {
            text += '\n';
        }
        appendUtf8(text, message.data(), shown);
    }
    // Empty text means not even the first record could be read.
    if (text.empty()) text = std::string(call) + " failed";
    return Error(text, firstState, firstNative);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call) {
    if (succeeded(rc)) return;
    if (rc == SQL_INVALID_HANDLE) throw Error(std::string(call) + ": invalid handle");
    throw diagnosticsError(handleType, handle, call);
}

Error withoutSecrets(const Error& error, const std::vector<std::string>& secrets) {
    std::string text = error.what();
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        // Searching again from at + 3 skips the inserted "***", so the mask itself is never
        // rescanned.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    }
    return Error(text, error.sqlState(), error.nativeCode());
}

}  // namespace db::odbc
