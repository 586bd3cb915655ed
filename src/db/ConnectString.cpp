/*
 * Writes and reads ODBC connect strings. quoteAttribute braces a value so that it stays one
 * attribute, parseAttributes splits a string into key/value pairs in their order, and
 * findAttribute looks up one key through that parse. The parser undoes the quoting exactly: a
 * braced value ends at a single '}', and '}}' reads as one '}'.
 */
#include "db/ConnectString.h"

#include "db/Error.h"
#include "db/Names.h"

namespace db {

std::string quoteAttribute(std::string_view value) {
    // A value with none of these characters goes out as it is. Otherwise it is braced with '}'
    // doubled: "a;b" becomes "{a;b}" and "x}y" becomes "{x}}y}".
    if (value.find_first_of(";={}") == std::string_view::npos) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

Attributes parseAttributes(std::string_view s) {
    Attributes out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t eq = s.find('=', i);
        const std::size_t semi = s.find(';', i);
        // If no '=' is left, or a ';' comes before it, the text up to ';' is a key without a
        // value. An empty piece, as in ";;", adds nothing.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A bare word such as the "ODBC" of a DAO connect string has no value.
            const std::size_t end = semi == std::string_view::npos ? s.size() : semi;
            if (end > i) out.emplace_back(std::string(s.substr(i, end - i)), std::string());
            i = end + 1;
            continue;
        }
        std::string key(s.substr(i, eq - i));
        std::string value;
        i = eq + 1;
        if (i < s.size() && s[i] == '{') {
            ++i;
            for (;; ++i) {
                if (i >= s.size()) throw Error("unbalanced braces in connect string");
                if (s[i] == '}') {
                    if (i + 1 < s.size() && s[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i];
            }
            // Only ';' or the end of the string may follow a closing brace.
            if (i < s.size() && s[i] != ';') throw Error("text after a braced value in connect string");
            ++i;
        } else {
            const std::size_t end = semi == std::string_view::npos ? s.size() : semi;
            value = std::string(s.substr(i, end - i));
            i = end + 1;
        }
        out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

std::optional<std::string> findAttribute(std::string_view connect, std::string_view key) {
    const std::string wanted = foldCase(key);
    // The first pair whose folded key matches wins; a repeated key later in the string is never
    // returned.
    for (auto& [k, v] : parseAttributes(connect))
        if (foldCase(k) == wanted) return v;
    return std::nullopt;
}

}  // namespace db
