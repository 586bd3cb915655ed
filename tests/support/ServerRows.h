#pragma once

#include "db/RecordSet.h"
#include "server/EmbeddedServer.h"

#include <filesystem>
#include <string>
#include <vector>

// The rows a statement gives on the utility database of the embedded server in `folder`, read
// on a connection of its own, as another clerk would; each row's values joined by '|', a null
// shown as `null`.
inline std::vector<std::string> serverRows(const std::filesystem::path& folder, const std::string& sql,
                                           const std::string& null = "") {
    const db::RecordSet rs = server::EmbeddedSession(folder, server::DatabaseId::Utility).query(sql);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < rs.fieldCount(); ++c)
            line += (c ? "|" : "") + (rs.isNull(r, c) ? null : rs.value(r, c).toString());
        out.push_back(line);
    }
    return out;
}
