/*
 * Works out which slots each row of the next vector can occupy, from the windows of the current
 * vector and the lowest and highest shift of each matrix entry. layoutRows first leaves each row's
 * size in start, and finishLayout then turns the sizes into offsets, so it must run once, after
 * every row is laid out. Rows write only their own elements, which lets threads share them out.
 */
#include <algorithm>
#include <limits>

#include "exact/exact_plan_data.h"

namespace {

// Two values up to this cap add to at most 2^63, which still fits in 64 bits.
constexpr std::size_t layoutCap = std::size_t{1} << 62;

}  // namespace

void layoutOfE(const ExactPlanData& data, WindowLayout& layout) {
    layout.low.assign(data.componentCount, 0);
    layout.start.assign(data.componentCount + 1, 1);
    layout.start[0] = 0;
}

void layoutRows(const ExactPlanData& data, const WindowLayout& current, WindowLayout& next,
                std::size_t rowBegin, std::size_t rowEnd, std::uint64_t* rowWork) {
    bool truncated = data.truncationOrder >= 0;
    for (std::size_t row = rowBegin; row < rowEnd; ++row) {
        // An inverted range stands for empty: a row that no source reaches keeps low above high
        // and gets no slots.
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        if (row == 0) {
            low = high = 0;  // the constant 1: r_1 = 0
        }
        std::uint64_t work = 1;
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            const ExactEntry& entry = data.entries[at];
            std::size_t slots = current.slots(entry.column);
            if (slots == 0) {
                continue;
            }
            std::int64_t from = current.low[entry.column];
            low = std::min(low, from + entry.lowShift);
            // A source window from 2 with 3 slots and shifts 1 to 4 reaches from 2 + 1 = 3 to 2 +
            // 2 + 4 = 8.
            high = std::max(high, from + static_cast<std::int64_t>(slots - 1) + entry.highShift);
            work += slots * entry.termCount;
        }
        if (truncated) {
            // May bring high below low, which empties the row.
            high = std::min(high, data.highestSlot[row]);
        }
        std::size_t slots = low > high ? 0 : static_cast<std::size_t>(high - low) + 1;
        next.low[row] = low > high ? 0 : low;
        // Holds a size, not an offset, until finishLayout runs.
        next.start[row + 1] = std::min(slots, layoutCap);
        if (rowWork != nullptr) {
            // Multiply-adds counted before the truncation, plus the slots to clear; at least 1
            // even for an empty row.
            rowWork[row] = slots == 0 ? 1 : work + slots;
        }
    }
}

void finishLayout(WindowLayout& next) {
    next.start[0] = 0;
    // Sizes 3, 0, 2 become the starts 0, 3, 3, 5; the ascending order matters, as each start needs
    // the finished one before it.
    for (std::size_t row = 1; row < next.start.size(); ++row) {
        // Saturated, so that a plan whose windows are far too large sees it without a wrap.
        next.start[row] = std::min(next.start[row - 1] + next.start[row], layoutCap);
    }
}

void layoutNext(const ExactPlanData& data, const WindowLayout& current, WindowLayout& next) {
    next.low.resize(data.componentCount);
    next.start.resize(data.componentCount + 1);
    layoutRows(data, current, next, 0, data.componentCount, nullptr);
    finishLayout(next);
}
