#pragma once

#include "db/Value.h"

#include <optional>

namespace ui {

// A sum of amounts that loses no digit: it keeps the largest scale it was given, and knows when
// it has left the range of its 64-bit units rather than wrapping round.
class ExactSum {
public:
    void add(db::Decimal amount);
    // None once the sum has left the range.
    std::optional<db::Decimal> total() const;

private:
    db::Decimal sum_{0, 0};
    bool outOfRange_ = false;
};

}  // namespace ui
