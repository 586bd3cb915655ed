#include "ui/SelectionList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ui {
namespace {

std::size_t checked(int position, std::size_t size) {
    if (position < 0 || static_cast<std::size_t>(position) >= size)
        throw std::out_of_range("No selected row at position " + std::to_string(position) + ".");
    return static_cast<std::size_t>(position);
}

}  // namespace

SelectionList::Bookmark SelectionList::at(int position) const {
    return order_[checked(position, order_.size())];
}

std::pair<SelectionList::Bookmark, SelectionList::Bookmark> SelectionList::runAround(Bookmark b) const {
    Bookmark first = b;
    Bookmark last = b;
    while (first > 0 && contains(first - 1)) --first;
    while (contains(last + 1)) ++last;
    return {first, last};
}

std::vector<std::pair<SelectionList::Bookmark, SelectionList::Bookmark>> SelectionList::runs() const {
    std::vector<Bookmark> sorted(order_.begin(), order_.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<Bookmark, Bookmark>> out;
    for (Bookmark b : sorted) {
        if (!out.empty() && out.back().second + 1 == b)
            out.back().second = b;
        else
            out.emplace_back(b, b);
    }
    return out;
}

bool SelectionList::add(Bookmark b) {
    if (!members_.insert(b).second) return false;
    order_.push_back(b);
    return true;
}

SelectionList::Bookmark SelectionList::removeAt(int position) {
    const auto it = order_.begin() + static_cast<std::ptrdiff_t>(checked(position, order_.size()));
    const Bookmark b = *it;
    order_.erase(it);
    members_.erase(b);
    return b;
}

bool SelectionList::removeAll(const std::unordered_set<Bookmark>& gone) {
    const std::size_t before = order_.size();
    std::erase_if(order_, [&](Bookmark b) { return gone.contains(b); });
    for (Bookmark b : gone) members_.erase(b);
    return order_.size() != before;
}

void SelectionList::clear() {
    order_.clear();
    members_.clear();
}

}  // namespace ui
