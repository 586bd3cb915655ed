#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace db {

// Column of texts in one arena. While few distinct values repeat (types, codes, periods, vendor
// names) rows hold narrow dictionary codes; once the values turn out mostly distinct the column
// switches to one offset per row. Either way a row costs far less than a std::string.
class TextColumn {
public:
    TextColumn();

    std::size_t size() const { return rows_; }

    std::string_view at(std::size_t row) const { return dictionary_ ? entry(code(row)) : slice(row); }

    void append(std::string_view text);
    // Releases what only building needed.
    void finish();
    void reserve(std::size_t rows);
    std::size_t memoryBytes() const;

private:
    std::string_view entry(std::uint32_t e) const { return slice(e); }
    std::string_view slice(std::size_t i) const {
        return {arena_.data() + offsets_[i], offsets_[i + 1] - offsets_[i]};
    }
    std::uint32_t code(std::size_t row) const {
        switch (codeWidth_) {
            case 1: return codes_[row];
            case 2: {
                std::uint16_t c;
                std::memcpy(&c, codes_.data() + row * 2, 2);
                return c;
            }
            default: {
                std::uint32_t c;
                std::memcpy(&c, codes_.data() + row * 4, 4);
                return c;
            }
        }
    }

    std::uint32_t intern(std::string_view text);
    void pushCode(std::uint32_t c);
    void widenCodes(unsigned width);
    void growSlots();
    void switchToPlain();
    void pushText(std::string_view text);

    bool dictionary_ = true;
    std::size_t rows_ = 0;
    unsigned codeWidth_ = 1;
    std::vector<std::uint8_t> codes_;     // dictionary mode: one code per row
    std::vector<char> arena_;             // the bytes of the entries (or rows)
    std::vector<std::uint32_t> offsets_;  // entry (or row) i spans offsets_[i] .. offsets_[i+1]
    std::vector<std::uint32_t> slots_;    // open-addressing index of entries, 0 = free, else entry+1
};

}  // namespace db
