#pragma once

#include "db/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct Call {
    std::string name;
    std::vector<db::Value> args;  // integers and texts, as written
    // Positions of the ? arguments, whose values come with each run of the prepared call.
    std::vector<std::size_t> markers;
};

// A statement is a procedure call when it begins with EXEC or EXECUTE, or with a word that starts
// no SQL statement. Returns nullopt for other statements. A call is strict: one name, then
// literal arguments only (integers, 'texts' with '' inside, N'texts') or ? markers, separated by
// commas.
// Anything else (a second statement, a comment, an unbalanced quote) throws db::Error naming the
// procedure.
std::optional<Call> parseCall(std::string_view sql);

}  // namespace server
