#include "report/BodyStream.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using report::BodyStream;

namespace {

// The pages of a stream, each as one letter per line: H header, C header of a continued group,
// d row, F footer, B blank, E "no records", T total.
std::vector<std::string> cut(const std::vector<std::size_t>& groupRows, bool grouped, int first, int rest) {
    std::vector<std::size_t> starts{0};
    for (std::size_t n : groupRows) starts.push_back(starts.back() + n);
    const BodyStream stream(starts, grouped);
    std::vector<std::string> pages;
    BodyStream::Cursor at{};
    for (int capacity = first; !stream.atEnd(at) && pages.size() < 100; capacity = rest) {
        std::vector<BodyStream::Line> lines;
        const BodyStream::Cursor next = stream.fill(at, capacity, &lines);
        EXPECT_EQ(stream.fill(at, capacity, nullptr), next) << "counting and listing cut alike";
        std::string page;
        for (const BodyStream::Line& l : lines) page += "HCdFBET"[static_cast<int>(l.kind)];
        pages.push_back(page);
        at = next;
    }
    return pages;
}

struct StreamCase {
    const char* what;
    std::vector<std::size_t> groups;  // rows of each group
    bool grouped;
    int first, rest;  // lines on the first page and on the others
    std::vector<std::string> pages;
};

}  // namespace

TEST(BodyStream, CutsPagesKeepingHeadersFootersAndTotalsWithTheirRows) {
    // clang-format off
    const StreamCase cases[] = {
        {"rows without groups run on; the total follows", {5}, false, 3, 3, {"ddd", "ddT"}},
        {"no rows: \"no records\" and the total", {}, true, 5, 5, {"ET"}},
        {"no rows without groups", {}, false, 5, 5, {"ET"}},
        {"groups with a blank line after each", {2, 2}, true, 20, 20, {"HddFBHddFBT"}},
        {"a header needs two lines after it", {1, 1}, true, 5, 5, {"HdFB", "HdFBT"}},
        {"the last row stays with its footer", {3}, true, 4, 4, {"Hdd", "CdFB", "T"}},
        {"a continued group repeats its header", {5}, true, 3, 3, {"Hdd", "Cdd", "CdF", "T"}},
        {"no page starts with a blank line", {2}, true, 4, 4, {"HddF", "T"}},
        {"a smaller first page", {4, 1}, true, 3, 8, {"Hdd", "CddFBHdF", "T"}},
    };
    // clang-format on
    for (const StreamCase& c : cases) EXPECT_EQ(cut(c.groups, c.grouped, c.first, c.rest), c.pages) << c.what;
}

// However a long report is cut, every row comes once and in order, each page holds what it may,
// and each footer stands on the page of its group's last row.
TEST(BodyStream, ALongReportKeepsEveryRowOnceInOrder) {
    std::vector<std::size_t> starts{0};
    for (std::size_t g = 0; g < 3000; ++g) starts.push_back(starts.back() + 1 + (g * 7919) % 97);
    const BodyStream stream(starts, true);
    std::size_t nextRow = 0;
    int pages = 0;
    for (BodyStream::Cursor at{}; !stream.atEnd(at); ++pages) {
        std::vector<BodyStream::Line> lines;
        at = stream.fill(at, 42, &lines);
        ASSERT_LE(lines.size(), 42u);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().kind, BodyStream::Kind::Blank);
        std::size_t lastRow = SIZE_MAX;
        for (const BodyStream::Line& l : lines) {
            if (l.kind == BodyStream::Kind::Detail) {
                ASSERT_EQ(l.row, nextRow++);
                lastRow = l.row;
            }
            if (l.kind == BodyStream::Kind::GroupFooter) {
                EXPECT_EQ(lastRow, starts[l.group + 1] - 1);
            }
        }
    }
    EXPECT_EQ(nextRow, starts.back());
    EXPECT_GT(pages, 1000);
}
