#pragma once

#include "db/RecordSet.h"

#include <deque>
#include <vector>

namespace ui {

// The ordered bookmarks of a grid's selected rows, each at most once, in the order they joined.
// Adding, testing and removing the first cost the same whatever the list holds, and emptying it
// is one call, so that a selection of half a million rows is as quick to handle as one of ten.
class SelectionList {
public:
    using Bookmark = db::RecordSet::Bookmark;

    int count() const { return static_cast<int>(order_.size()); }
    Bookmark at(int position) const;  // throws std::out_of_range
    bool contains(Bookmark b) const { return b < listed_.size() && listed_[b]; }
    // The bookmarks in row order rather than the order they joined.
    std::vector<Bookmark> inRowOrder() const;

    bool add(Bookmark b);             // false when already listed
    Bookmark removeAt(int position);  // throws std::out_of_range
    bool remove(Bookmark b);          // false when not listed
    void clear();

private:
    std::deque<Bookmark> order_;  // removing from the front is the usual way to empty it
    std::vector<bool> listed_;    // by bookmark
};

}  // namespace ui
