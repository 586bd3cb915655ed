#pragma once

#include "db/Buffer.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace db {

// Column of texts in one arena. Rows hold narrow codes into a dictionary of the distinct values
// while that takes less room than the texts themselves with an offset each (types, codes,
// vendor names, periods, PO numbers); once the dictionary would take more (judged after a first
// stretch of rows, or at the end) or the first rows are all different, the column switches to one
// offset per row. Either way a row costs far less than a std::string.
class TextColumn {
public:
    TextColumn();

    std::size_t size() const { return rows_; }

    std::string_view at(std::size_t row) const { return dictionary_ ? slice(code(row)) : slice(row); }

    void append(std::string_view text);
    // Appends a text written straight into the arena: `write` gets room for `maxBytes` and
    // returns the bytes it wrote.
    template <typename Write>
    void appendWritten(std::size_t maxBytes, Write write) {
        const std::size_t at = arena_.size();
        const std::size_t bytes = write(arena_.extend(maxBytes));
        arena_.truncate(at + bytes);
        commitTail(at);
    }
    // Releases what only building needed, and the room the rows did not take.
    void finish();
    std::size_t memoryBytes() const;

private:
    // Entry (or row) i spans offsets[i] .. offsets[i+1] of the arena.
    std::string_view slice(std::size_t i) const {
        const std::uint32_t from = offsets_[i];
        return {arena_.bytes() + from, offsets_[i + 1] - from};
    }
    std::uint32_t code(std::size_t row) const {
        std::uint32_t c = 0;  // little-endian: the low bytes first
        std::memcpy(&c, codes_.bytes() + row * codeWidth_, codeWidth_);
        return c;
    }

    // The text at the end of the arena, from `at`, becomes the next row.
    void commitTail(std::size_t at);
    std::uint32_t internTail(std::size_t at);
    std::optional<std::uint32_t> find(std::string_view text, std::uint32_t hash) const;
    void pushCode(std::uint32_t c);
    void widenCodes(unsigned width);
    void growSlots();
    bool dictionaryIsLarger() const;
    void switchToPlain();

    bool dictionary_ = true;
    std::size_t rows_ = 0;
    std::size_t textBytes_ = 0;  // of every row's text: what the plain form would hold
    unsigned codeWidth_ = 1;
    std::uint32_t last_ = 0;         // the last row's code
    Buffer<std::uint8_t> codes_;     // dictionary form: one code per row
    Buffer<char> arena_;             // the bytes of the entries (or rows)
    Buffer<std::uint32_t> offsets_;  // see slice
    // Open-addressing index of the entries while building: 0 free, else the entry's hash in the
    // high half and entry + 1 in the low half.
    std::vector<std::uint64_t> slots_;
};

}  // namespace db
