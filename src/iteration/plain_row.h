// The rows that cannot cancel: every product of the row is of a dense, gapless,
// positive component with a coefficient whose terms are all finite and at least 1
// (see RowBounds::plain). No sum or product of such a row can cancel, overflow to NaN
// or underflow to zero, so its loops run without tests and its Terms are counted by
// spans of slots: the same bits and the same count as the general dense path.
#pragma once

#include <cstdint>
#include <span>

#include "iteration/packed.h"
#include "iteration/kernel_matrix.h"
#include "iteration/row_window.h"

struct VectorSlot;

// The plain row's component into *result, its Terms added to memoryAccount().
void computePlain(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  std::int64_t maxDegree, DenseArena& arena, PackedPolynomial& result);
