#include "db/TextColumn.h"

#include "db/Error.h"

#include <limits>

namespace db {
namespace {

// The first rows decide nothing while building: early rows of a column that repeats later look
// distinct. The rows of a shorter result are judged all together when it is finished.
constexpr std::size_t kTrialRows = 65536;

std::uint64_t hashText(std::string_view s) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h ^ (h >> 29);
}

}  // namespace

TextColumn::TextColumn() : slots_(64, 0) {
    offsets_.push_back(0);
}

void TextColumn::append(std::string_view text) {
    const std::size_t at = arena_.size();
    if (!text.empty()) std::memcpy(arena_.extend(text.size()), text.data(), text.size());
    commitTail(at);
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
    if (rows_ >= kTrialRows && (offsets_.size() - 1 > entries || rows_ == kTrialRows) && dictionaryIsLarger())
        switchToPlain();
}

// Looks up the text at the arena's end: an entry already there drops it; else it stays as the
// next entry.
std::uint32_t TextColumn::internTail(std::size_t at) {
    const std::string_view text(arena_.bytes() + at, arena_.size() - at);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hashText(text) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) {
            const auto e = static_cast<std::uint32_t>(offsets_.size() - 1);
            offsets_.push_back(static_cast<std::uint32_t>(arena_.size()));
            slots_[i] = e + 1;
            if ((e + 1) * 2 > slots_.size()) growSlots();
            return e;
        }
        if (slice(slot - 1) == text) {
            arena_.truncate(at);
            return slot - 1;
        }
    }
}

void TextColumn::growSlots() {
    std::vector<std::uint32_t> bigger(slots_.size() * 2, 0);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t slot : slots_) {
        if (slot == 0) continue;
        std::size_t i = hashText(slice(slot - 1)) & mask;
        while (bigger[i] != 0) i = (i + 1) & mask;
        bigger[i] = slot;
    }
    slots_.swap(bigger);
}

void TextColumn::pushCode(std::uint32_t c) {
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
    std::vector<std::uint32_t>().swap(slots_);
    dictionary_ = false;
}

void TextColumn::finish() {
    if (dictionary_ && dictionaryIsLarger()) switchToPlain();
    std::vector<std::uint32_t>().swap(slots_);
    codes_.shrinkToFit();
    arena_.shrinkToFit();
    offsets_.shrinkToFit();
}

std::size_t TextColumn::memoryBytes() const {
    return codes_.memoryBytes() + arena_.memoryBytes() + offsets_.memoryBytes() +
           slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace db
