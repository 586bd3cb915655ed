/*
 * Classifies a missing-object failure: one of three codes, plus the folded message naming the
 * folded object. An empty name never matches.
 */
#include "db/Error.h"

#include "db/Names.h"

namespace db {

bool isMissingObject(const Error& e, std::string_view object) {
    const bool missing = e.sqlState() == "42S02" || e.nativeCode() == 208 || e.nativeCode() == 2812;
    return missing && !object.empty() && foldCase(e.what()).find(foldCase(object)) != std::string::npos;
}

}  // namespace db
