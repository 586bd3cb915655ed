#pragma once

#include <cstddef>
#include <vector>

namespace report {

// The body of a report as one stream of lines, cut into pages. Each group of rows is its header,
// its rows and its footer, with a blank line after; the report total comes last, after "no
// records" when there are none. Without grouping the rows follow each other without header,
// footer or blank. Cutting keeps a group's header with at least two of its lines, and its last
// row with its footer; a page that goes on with a group repeats the group's header first, and
// a page never starts with a blank line.
//
// Rows are taken a run at a time, so cutting costs the number of groups and pages, not of rows.
class BodyStream {
public:
    enum class Kind { GroupHeader, ContinuedHeader, Detail, GroupFooter, Blank, Empty, Total };
    struct Line {
        Kind kind;
        std::size_t group;
        std::size_t row;
    };
    // A place in the stream: in group `group` (the total when it is past the last group), at
    // step 0 (its header), 1 to n (its rows), n + 1 (its footer) or n + 2 (its blank line).
    struct Cursor {
        std::size_t group = 0;
        std::size_t step = 0;
        friend bool operator==(const Cursor&, const Cursor&) = default;
    };

    // starts: the first row of each group, then the row count. Grouped or not, a page holds at
    // least kLeastLines lines.
    BodyStream(std::vector<std::size_t> starts, bool grouped);

    static constexpr int kLeastLines = 3;

    std::size_t groupCount() const { return starts_.size() - 1; }
    std::size_t rowCount() const { return starts_.back(); }
    std::size_t firstRow(std::size_t group) const { return starts_[group]; }
    std::size_t rowsOf(std::size_t group) const { return starts_[group + 1] - starts_[group]; }

    // Fills one page of `capacity` lines from `at`; adds its lines to `out` when given. Returns
    // where the next page starts.
    Cursor fill(Cursor at, int capacity, std::vector<Line>* out) const;
    bool atEnd(Cursor at) const { return at.group == groupCount() && at.step == 2; }

private:
    std::vector<std::size_t> starts_;
    bool grouped_;
};

}  // namespace report
