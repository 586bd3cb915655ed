/*
 * Lowercases ASCII A–Z only; every other byte passes unchanged.
 */
#include "db/Names.h"

namespace db {

std::string foldCase(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace db
