#pragma once

#include "db/Value.h"
#include "server/Lexer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct Call {
    std::string database;  // as written before the name (VESK_UTIL.dbo.NAME), else empty
    std::string name;
    std::vector<db::Value> args;  // integers and texts, as written
    // Positions of the ? arguments, whose values come with each run of the prepared call.
    std::vector<std::size_t> markers;
};

// The statement's tokens. When the text cannot be read (an unbalanced quote, say) and begins
// like a procedure call, the error names that procedure.
std::vector<Token> readStatement(std::string_view sql);

// A statement is a procedure call when it begins with EXEC or EXECUTE, or with a word that starts
// no SQL statement. Returns nullopt for other statements. A call is strict: one name (dbo.NAME,
// db.dbo.NAME and db..NAME allowed), then literal arguments only (integers, 'texts' with ''
// inside, N'texts') or ? markers, separated by commas, and at most a closing ';'. Anything else (a second
// statement, a comment) throws db::Error naming the procedure.
std::optional<Call> parseCall(const std::vector<Token>& tokens);
std::optional<Call> parseCall(std::string_view sql);

}  // namespace server
