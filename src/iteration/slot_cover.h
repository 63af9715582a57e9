// The slots of a window that hold a Term, counted by spans.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The slots of the window that hold a Term, as disjoint spans in ascending order,
// for rows where no Term ever cancels: a sum then holds a Term wherever one of its
// parts has one, and the Terms are counted without looking at the slots.
struct SlotCover {
    struct Span {
        std::size_t from;
        std::size_t to;  // one past the last slot
    };
    std::vector<Span> spans;
    std::int64_t covered = 0;

    void clear() {
        spans.clear();
        covered = 0;
    }

    // Covers [from, to); returns the number of slots that were not covered before.
    std::int64_t add(std::size_t from, std::size_t to) {
        std::size_t first = 0;
        while (first < spans.size() && spans[first].to < from) {
            ++first;
        }
        std::size_t last = first;
        std::size_t already = 0;
        Span merged{from, to};
        while (last < spans.size() && spans[last].from <= to) {
            std::size_t overlapFrom = std::max(spans[last].from, from);
            std::size_t overlapTo = std::min(spans[last].to, to);
            already += overlapTo > overlapFrom ? overlapTo - overlapFrom : 0;
            merged.from = std::min(merged.from, spans[last].from);
            merged.to = std::max(merged.to, spans[last].to);
            ++last;
        }
        if (first == last) {
            spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(first), merged);
        } else {
            spans[first] = merged;
            spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(first + 1),
                        spans.begin() + static_cast<std::ptrdiff_t>(last));
        }
        auto added = static_cast<std::int64_t>(to - from - already);
        covered += added;
        return added;
    }
};
