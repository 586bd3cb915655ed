/*
 * Adds decimals exactly by rescaling both operands to the larger scale and adding their 64-bit
 * units, with a sticky flag that marks the sum out of range once an addition would overflow or a
 * rescale throws.
 */
#include "ui/ExactSum.h"

#include "db/Error.h"

#include <algorithm>
#include <limits>

namespace ui {
namespace {

// Both bounds stay in range: max - b for b > 0, and min - b for b <= 0.
bool addOverflows(std::int64_t a, std::int64_t b) {
    return b > 0 ? a > std::numeric_limits<std::int64_t>::max() - b
                 : a < std::numeric_limits<std::int64_t>::min() - b;
}

}  // namespace

// Once out of range, the sum stays out of range and ignores further amounts.
void ExactSum::add(db::Decimal amount) {
    if (outOfRange_) return;
    try {
        const std::uint8_t scale = std::max(sum_.scale, amount.scale);
        const db::Decimal a = sum_.rescaled(scale);
        const db::Decimal b = amount.rescaled(scale);
        if (addOverflows(a.units, b.units)) {
            outOfRange_ = true;
            return;
        }
        // 1.5 {15, 1} plus 2.25 {225, 2} rescales to scale 2: 150 + 225 = {375, 2}, which is 3.75.
        sum_ = {a.units + b.units, scale};
    } catch (const db::Error&) {
        // A rescale that throws db::Error leaves the sum out of range as well.
        outOfRange_ = true;
    }
}

std::optional<db::Decimal> ExactSum::total() const {
    return outOfRange_ ? std::nullopt : std::optional(sum_);
}

}  // namespace ui
