/*
 * Keeps two structures in step: order_, the bookmarks in the order they joined, and listed_, a
 * flag per bookmark value that answers contains without a search. Every change updates both, and
 * each bookmark is listed at most once.
 */
#include "ui/SelectionList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ui {
namespace {

// A negative position or one at or past the end throws, naming the position. With 5 rows, position
// 5 throws.
std::size_t checked(int position, std::size_t size) {
    if (position < 0 || static_cast<std::size_t>(position) >= size)
        throw std::out_of_range("No selected row at position " + std::to_string(position) + ".");
    return static_cast<std::size_t>(position);
}

}  // namespace

SelectionList::Bookmark SelectionList::at(int position) const {
    return order_[checked(position, order_.size())];
}

// Sorts a copy, so the joining order in order_ is left as it was.
std::vector<SelectionList::Bookmark> SelectionList::inRowOrder() const {
    std::vector<Bookmark> rows(order_.begin(), order_.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool SelectionList::add(Bookmark b) {
    if (contains(b)) return false;
    // listed_ grows to cover the largest bookmark added. Adding bookmark 9 to an empty list makes
    // it 10 long. It never shrinks except in clear.
    if (b >= listed_.size()) listed_.resize(static_cast<std::size_t>(b) + 1);
    listed_[b] = true;
    order_.push_back(b);
    return true;
}

SelectionList::Bookmark SelectionList::removeAt(int position) {
    const auto it = order_.begin() + static_cast<std::ptrdiff_t>(checked(position, order_.size()));
    const Bookmark b = *it;
    order_.erase(it);
    listed_[b] = false;
    return b;
}

bool SelectionList::remove(Bookmark b) {
    if (!contains(b)) return false;
    // contains has already shown b is listed, so find cannot reach the end.
    order_.erase(std::find(order_.begin(), order_.end(), b));
    listed_[b] = false;
    return true;
}

void SelectionList::clear() {
    order_.clear();
    // Clearing listed_ too frees the flags of a large selection at once.
    listed_.clear();
}

}  // namespace ui
