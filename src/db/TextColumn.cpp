#include "db/TextColumn.h"

#include "db/Error.h"

#include <limits>

namespace db {
namespace {

// Past this many distinct values a column that is mostly distinct stores plain offsets.
constexpr std::size_t kDictionaryTrial = 1024;

std::uint64_t hashText(std::string_view s) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h ^ (h >> 29);
}

}  // namespace

TextColumn::TextColumn() : offsets_{0}, slots_(64, 0) {}

void TextColumn::reserve(std::size_t rows) {
    codes_.reserve(rows * codeWidth_);
}

void TextColumn::pushText(std::string_view text) {
    if (arena_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("result too large: a text column exceeds 4 GiB");
    arena_.insert(arena_.end(), text.begin(), text.end());
    offsets_.push_back(static_cast<std::uint32_t>(arena_.size()));
}

std::uint32_t TextColumn::intern(std::string_view text) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashText(text) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
            const auto e = static_cast<std::uint32_t>(offsets_.size() - 1);
            pushText(text);
            slots_[i] = e + 1;
            if ((e + 1) * 2 > slots_.size()) growSlots();
            return e;
        }
        if (entry(slot - 1) == text) return slot - 1;
    }
}

void TextColumn::growSlots() {
    std::vector<std::uint32_t> bigger(slots_.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        std::size_t i = hashText(entry(slot - 1)) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    slots_.swap(bigger);
}

void TextColumn::pushCode(std::uint32_t c) {
    if (codeWidth_ == 1 && c > 0xFF) widenCodes(2);
    if (codeWidth_ == 2 && c > 0xFFFF) widenCodes(4);
    const std::size_t at = codes_.size();
    codes_.resize(at + codeWidth_);
    if (codeWidth_ == 1) {
        codes_[at] = static_cast<std::uint8_t>(c);
    } else if (codeWidth_ == 2) {
        const auto narrow = static_cast<std::uint16_t>(c);
        std::memcpy(codes_.data() + at, &narrow, 2);
    } else {
        std::memcpy(codes_.data() + at, &c, 4);
    }
}

void TextColumn::widenCodes(unsigned width) {
    std::vector<std::uint8_t> wider(rows_ * width);
    for (std::size_t r = 0; r < rows_; ++r) {
        const std::uint32_t c = code(r);
        std::memcpy(wider.data() + r * width, &c, width);  // little-endian: low bytes first
    }
    codes_.swap(wider);
    codeWidth_ = width;
}

void TextColumn::switchToPlain() {
    std::vector<char> arena;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(rows_ + 1);
    offsets.push_back(0);
    std::size_t total = 0;
    for (std::size_t r = 0; r < rows_; ++r) total += entry(code(r)).size();
    arena.reserve(total + total / 2);
    for (std::size_t r = 0; r < rows_; ++r) {
        const std::string_view t = entry(code(r));
        arena.insert(arena.end(), t.begin(), t.end());
        offsets.push_back(static_cast<std::uint32_t>(arena.size()));
    }
    arena_.swap(arena);
    offsets_.swap(offsets);
    std::vector<std::uint8_t>().swap(codes_);
    std::vector<std::uint32_t>().swap(slots_);
    dictionary_ = false;
}

void TextColumn::append(std::string_view text) {
    if (!dictionary_) {
        pushText(text);
        ++rows_;
        return;
    }
    pushCode(intern(text));
    ++rows_;
    const std::size_t entries = offsets_.size() - 1;
    if (entries > kDictionaryTrial && entries * 2 > rows_) switchToPlain();
}

void TextColumn::finish() {
    std::vector<std::uint32_t>().swap(slots_);
}

std::size_t TextColumn::memoryBytes() const {
    return codes_.capacity() + arena_.capacity() + offsets_.capacity() * sizeof(std::uint32_t) +
           slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace db
