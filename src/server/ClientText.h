#pragma once

#include <string>
#include <string_view>

namespace server {

// A client's text as a message shows it: its first 60 characters at most (a hostile argument
// may be megabytes long), never cut inside a UTF-8 sequence.
std::string shortened(std::string_view text);
// The same in single quotes, as messages quote an argument.
std::string echo(std::string_view text);

// Whether the text is well-formed UTF-8 (no stray or overlong sequence, no surrogate).
bool isUtf8(std::string_view text);
// Its characters, counted as UTF-8 code points.
std::size_t characters(std::string_view text);

}  // namespace server
