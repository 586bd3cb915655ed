#pragma once

#include "db/RecordSet.h"

#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

// The ordered bookmarks of a grid's selected rows, each at most once, in the order they joined.
class SelectionList {
public:
    using Bookmark = db::RecordSet::Bookmark;

    int count() const { return static_cast<int>(order_.size()); }
    Bookmark at(int position) const;  // throws std::out_of_range
    bool contains(Bookmark b) const { return members_.contains(b); }
    // First and last of the unbroken run of listed bookmarks around a listed one.
    std::pair<Bookmark, Bookmark> runAround(Bookmark b) const;
    // Every such run, in ascending order.
    std::vector<std::pair<Bookmark, Bookmark>> runs() const;

    bool add(Bookmark b);             // false when already listed
    Bookmark removeAt(int position);  // throws std::out_of_range
    bool removeAll(const std::unordered_set<Bookmark>& gone);
    void clear();

private:
    std::deque<Bookmark> order_;  // removing from the front is the usual way to empty it
    std::unordered_set<Bookmark> members_;
};

}  // namespace ui
