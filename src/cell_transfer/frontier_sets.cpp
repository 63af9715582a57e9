/*
 * Stores a set of frontiers in one word array, used either as a bitmap with a bit per mask or as a
 * hash table with linear probing. The constructor fixes the form from the bit count, and
 * insertion, lookup and listing branch on it. In table form they rely on free slots remaining,
 * which insertion ensures by doubling the array.
 */
#include "cell_transfer/frontier_sets.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Frontiers have at most 63 bits, so all ones can't collide with one.
constexpr std::uint64_t emptyKey = ~std::uint64_t{0};
constexpr std::uint64_t hashFactor = 0x9E3779B97F4A7C15ull;
constexpr int firstTableShift = 64 - 10;

}  // namespace

FrontierSet::FrontierSet(int bits) : bitmap_(bits <= largestBitmapBits), bits_(bits) {
    if (bitmap_) {
        // Rounded up to whole words: 3 bits give 8 masks, hence one word.
        words_.assign(((std::size_t{1} << bits) + 63) / 64, 0);
    } else {
        shift_ = firstTableShift;
        words_.assign(std::size_t{1} << (64 - shift_), emptyKey);
    }
}

// The product's top bits pick the start, so shift_ must stay 64 minus the log2 of the table size;
// probing wraps around and ends at the key or a free slot.
std::size_t FrontierSet::slotOf(std::uint64_t frontier) const {
    const std::size_t mask = words_.size() - 1;
    std::size_t slot = static_cast<std::size_t>((frontier * hashFactor) >> shift_);
    while (words_[slot] != emptyKey && words_[slot] != frontier) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void FrontierSet::grow() {
    std::vector<std::uint64_t> old(words_.size() * 2, emptyKey);
    std::swap(old, words_);
    --shift_;
    for (std::uint64_t key : old) {
        if (key != emptyKey) {
            words_[slotOf(key)] = key;
        }
    }
}

bool FrontierSet::insert(std::uint64_t frontier) {
    if (bitmap_) {
        std::uint64_t& word = words_[frontier >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (frontier & 63);
        if ((word & bit) != 0) {
            return false;
        }
        word |= bit;
        ++count_;
        return true;
    }
    // Keeps the table at most half full: with 1024 slots, the 513th key doubles it first.
    if ((count_ + 1) * 2 > words_.size()) {
        grow();
    }
    const std::size_t slot = slotOf(frontier);
    if (words_[slot] == frontier) {
        return false;
    }
    words_[slot] = frontier;
    ++count_;
    return true;
}

bool FrontierSet::contains(std::uint64_t frontier) const {
    if (bitmap_) {
        // A predecessor can have a bit beyond bits_; testing that first keeps the index inside
        // words_.
        return (frontier >> bits_) == 0 && ((words_[frontier >> 6] >> (frontier & 63)) & 1) != 0;
    }
    return words_[slotOf(frontier)] == frontier;
}

std::vector<std::uint64_t> FrontierSet::sorted() const {
    std::vector<std::uint64_t> out;
    out.reserve(count_);
    if (bitmap_) {
        for (std::size_t w = 0; w < words_.size(); ++w) {
            for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
                out.push_back(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
            }
        }
        return out;
    }
    for (std::uint64_t key : words_) {
        if (key != emptyKey) {
            out.push_back(key);
        }
    }
    // The table yields keys in hash order.
    std::sort(out.begin(), out.end());
    return out;
}

bool monomerOnEveryRow(const CellStrip& strip) {
    return std::all_of(strip.movesByRow.begin(), strip.movesByRow.end(), [](const auto& moves) {
        return std::any_of(moves.begin(), moves.end(),
                           [](const CellMove& move) { return move.mask == 1; });
    });
}
