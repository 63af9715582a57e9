/*
 * Folds the exponent of each stored term into a running smallest and largest in one pass; a matrix
 * without terms leaves the range as constructed.
 */
#include "system/exponent_range.h"

#include "system/matrix.h"

namespace {

void includeTerm(ExponentRange& range, std::int32_t exponent, std::int64_t line) {
    // Without the anyTerm test a first exponent of 5 would not replace the initial 0. On ties the
    // line met first stays.
    if (!range.anyTerm || exponent < range.smallest) {
        range.smallest = exponent;
        range.smallestLine = line;
    }
    if (!range.anyTerm || exponent > range.largest) {
        range.largest = exponent;
    }
    range.anyTerm = true;
}

}  // namespace

ExponentRange matrixExponentRange(const SystemView& system) {
    ExponentRange range;
    for (const MatrixRow* row = system.rows; row != nullptr; row = row->next) {
        for (const MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
                includeTerm(range, term->exponent, entry->sourceLine);
            }
        }
    }
    return range;
}
