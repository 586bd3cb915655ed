#include "db/TextColumn.h"

#include "db/Error.h"

#include <limits>

namespace db {
namespace {

// The first rows decide little while building: early rows of a column that repeats later look
// distinct. Only a column whose first rows are all different (a key, a locator) goes plain at
// once; others are judged after a long stretch of rows, or all together when finished.
constexpr std::size_t kKeyTrialRows = 256;
constexpr std::size_t kTrialRows = 65536;

// Eight bytes at a time: texts of a column often share long prefixes (keys, locators).
std::uint32_t hashText(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = s.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 32;
    }
    if (i < s.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, s.size() - i);
        h = (h ^ word) * kMul;
    }
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint64_t slotOf(std::uint32_t hash, std::uint32_t entry) {
    return std::uint64_t{hash} << 32 | (entry + 1);
}

}  // namespace

TextColumn::TextColumn() {
    offsets_.push_back(0);
}

void TextColumn::append(std::string_view text) {
    if (dictionary_) {
        // A value the dictionary holds already costs its code alone; rows come in runs that share
        // values, so the last row's is tried first.
        std::optional<std::uint32_t> e;
        if (rows_ > 0 && slice(last_) == text)
            e = last_;
        else
            e = find(text, hashText(text));
        if (e) {
            textBytes_ += text.size();
            pushCode(*e);
            ++rows_;
            return;
        }
    }
    const std::size_t at = arena_.size();
    if (!text.empty()) std::memcpy(arena_.extend(text.size()), text.data(), text.size());
    commitTail(at);
}

std::optional<std::uint32_t> TextColumn::find(std::string_view text, std::uint32_t hash) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return std::nullopt;
        const auto e = static_cast<std::uint32_t>(slot) - 1;
        if (slot >> 32 == hash && slice(e) == text) return e;
    }
}

void TextColumn::commitTail(std::size_t at) {
    if (arena_.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("result too large: a text column exceeds 4 GiB");
    textBytes_ += arena_.size() - at;
    if (!dictionary_) {
        offsets_.push_back(static_cast<std::uint32_t>(arena_.size()));
        ++rows_;
        return;
    }
    const std::size_t entries = offsets_.size() - 1;
    pushCode(internTail(at));
    ++rows_;
    const bool added = offsets_.size() - 1 > entries;
    if ((rows_ == kKeyTrialRows && entries + 1 == rows_) ||
        (rows_ >= kTrialRows && (added || rows_ == kTrialRows) && dictionaryIsLarger()))
        switchToPlain();
}

// Looks up the text at the arena's end: an entry already there drops it; else it stays as the
// next entry.
std::uint32_t TextColumn::internTail(std::size_t at) {
    const std::string_view text(arena_.bytes() + at, arena_.size() - at);
    const std::uint32_t hash = hashText(text);
    if (const auto e = find(text, hash)) {
        arena_.truncate(at);
        return *e;
    }
    const auto e = static_cast<std::uint32_t>(offsets_.size() - 1);
    offsets_.push_back(static_cast<std::uint32_t>(arena_.size()));
    if (slots_.empty()) slots_.assign(64, 0);  // a column of numbers never needs them
    std::size_t i = hash & (slots_.size() - 1);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slotOf(hash, e);
    if ((e + 1) * 2 > slots_.size()) growSlots();
    return e;
}

void TextColumn::growSlots() {
    std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint64_t slot : slots_) {
        if (slot == 0) continue;
        std::size_t i = (slot >> 32) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    slots_.swap(bigger);
}

void TextColumn::pushCode(std::uint32_t c) {
    last_ = c;
    if (codeWidth_ == 1 && c > 0xFF) widenCodes(2);
    if (codeWidth_ == 2 && c > 0xFFFF) widenCodes(4);
    std::memcpy(codes_.extend(codeWidth_), &c, codeWidth_);
}

void TextColumn::widenCodes(unsigned width) {
    Buffer<std::uint8_t> wider;
    wider.reserve(rows_ * width * 2);
    for (std::size_t r = 0; r < rows_; ++r) {
        const std::uint32_t c = code(r);
        std::memcpy(wider.extend(width), &c, width);
    }
    codes_ = std::move(wider);
    codeWidth_ = width;
}

bool TextColumn::dictionaryIsLarger() const {
    const std::size_t entries = offsets_.size() - 1;
    const std::size_t dictionary = rows_ * codeWidth_ + arena_.size() + (entries + 1) * sizeof(std::uint32_t);
    const std::size_t plain = textBytes_ + (rows_ + 1) * sizeof(std::uint32_t);
    return dictionary > plain;
}

void TextColumn::switchToPlain() {
    Buffer<char> arena;
    Buffer<std::uint32_t> offsets;
    arena.reserve(textBytes_ + textBytes_ / 2);
    offsets.reserve(rows_ + rows_ / 2);
    offsets.push_back(0);
    for (std::size_t r = 0; r < rows_; ++r) {
        const std::string_view t = slice(code(r));
        arena.append(t.data(), t.size());
        offsets.push_back(static_cast<std::uint32_t>(arena.size()));
    }
    arena_ = std::move(arena);
    offsets_ = std::move(offsets);
    codes_.release();
    std::vector<std::uint64_t>().swap(slots_);
    dictionary_ = false;
}

void TextColumn::finish() {
    if (dictionary_ && dictionaryIsLarger()) switchToPlain();
    std::vector<std::uint64_t>().swap(slots_);
    codes_.shrinkToFit();
    arena_.shrinkToFit();
    offsets_.shrinkToFit();
}

std::size_t TextColumn::memoryBytes() const {
    return codes_.memoryBytes() + arena_.memoryBytes() + offsets_.memoryBytes() +
           slots_.capacity() * sizeof(std::uint64_t);
}

}  // namespace db
