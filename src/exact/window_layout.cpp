#include <algorithm>
#include <limits>

#include "exact/exact_plan_data.h"

namespace {

constexpr std::size_t layoutCap = std::size_t{1} << 62;

}  // namespace

void layoutOfE(const ExactPlanData& data, WindowLayout& layout) {
    layout.low.assign(data.componentCount, 0);
    layout.start.assign(data.componentCount + 1, 1);
    layout.start[0] = 0;
}

void layoutNext(const ExactPlanData& data, const WindowLayout& current, WindowLayout& next) {
    std::size_t count = data.componentCount;
    next.low.resize(count);
    next.start.resize(count + 1);
    next.start[0] = 0;
    std::int64_t stride = data.stride;
    for (std::size_t row = 0; row < count; ++row) {
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        if (row == 0) {
            low = high = 0;
        }
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            const ExactEntry& entry = data.entries[at];
            std::size_t slots = current.slots(entry.column);
            if (slots == 0) {
                continue;
            }
            std::int64_t from = current.low[entry.column];
            low = std::min(low, from + entry.lowExponent);
            high = std::max(
                high, from + static_cast<std::int64_t>(slots - 1) * stride + entry.highExponent);
        }
        if (data.truncationOrder >= 0 && high > data.truncationOrder && low <= high) {
            high = low > data.truncationOrder
                       ? low - 1
                       : low + (data.truncationOrder - low) / stride * stride;
        }
        std::size_t slots = low > high ? 0 : static_cast<std::size_t>((high - low) / stride) + 1;
        next.low[row] = low > high ? 0 : low;
        // Saturated, so that a plan whose windows are far too large sees it without a wrap.
        next.start[row + 1] = std::min(next.start[row] + std::min(slots, layoutCap), layoutCap);
    }
}
