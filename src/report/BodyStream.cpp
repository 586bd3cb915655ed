/*
 * Cuts the report body into pages by moving a cursor through it. Each call to fill resumes at the
 * cursor the last page ended at, emits or merely counts up to capacity lines, and returns the next
 * page's start. With a null out, a caller can count pages before laying them out. A group's lines
 * run header, rows, footer, blank, and a cursor whose group equals groupCount stands for the
 * total.
 */
#include "report/BodyStream.h"

#include <algorithm>

namespace report {

BodyStream::BodyStream(std::vector<std::size_t> starts, bool grouped)
    : starts_(std::move(starts)), grouped_(grouped) {}

BodyStream::Cursor BodyStream::fill(Cursor c, int capacity, std::vector<Line>* out) const {
    int used = 0;
    const auto add = [&](Kind kind, std::size_t row = 0) {
        if (out) out->push_back({kind, c.group, row});
        ++used;
    };
    const std::size_t groups = groupCount();
    // A page resumed inside a group's rows repeats its header first; one resumed at a group's
    // blank line skips it to the next group, so no page opens with a blank.
    if (grouped_ && c.group < groups) {
        const std::size_t n = rowsOf(c.group);
        if (c.step >= 1 && c.step <= n) {
            add(Kind::ContinuedHeader);
        } else if (c.step == n + 2) {
            ++c.group;
            c.step = 0;
        }
    }
    while (used < capacity && !atEnd(c)) {
        const auto room = static_cast<std::size_t>(capacity - used);
        if (c.group == groups) {
            if (c.step == 1) {
                add(Kind::Total);
                c.step = 2;
            } else if (rowCount() > 0) {
                c.step = 1;
            } else {
                // "No records" stands with the total.
                if (room < 2 && used > 0) break;
                add(Kind::Empty);
                c.step = 1;
            }
            continue;
        }
        const std::size_t n = rowsOf(c.group);
        if (c.step == 0) {
            if (grouped_) {
                // A header needs room for itself and two more lines, else the whole group moves to
                // the next page.
                if (room < kLeastLines) break;
                add(Kind::GroupHeader);
            }
            c.step = 1;
        } else if (c.step <= n) {
            const std::size_t left = n - c.step + 1;
            std::size_t take = std::min(left, room);
            // The last row goes with its footer.
            if (grouped_ && left == room) take = left - 1;
            if (take == 0) break;
            if (out)
                for (std::size_t i = 0; i < take; ++i)
                    out->push_back({Kind::Detail, c.group, firstRow(c.group) + c.step - 1 + i});
            used += static_cast<int>(take);
            c.step += take;
        } else if (grouped_ && c.step == n + 1) {
            add(Kind::GroupFooter);
            ++c.step;
        } else {
            if (grouped_) add(Kind::Blank);
            ++c.group;
            c.step = 0;
        }
    }
    return c;
}

}  // namespace report
