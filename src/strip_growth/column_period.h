// The period of the class of frontiers that carries a strip's counts: the gcd of the
// lengths, in columns, of the cycles of the column transfer's graph on the frontiers
// of the first row, found exactly by sweeps of whole-number labels.
#pragma once

#include <atomic>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/standing_team.h"

// The period s of the plan's frontiers (a ranked plan whose frontiers of the first row
// are those reachable from the empty one that reach it again, so a strongly connected
// class): every walk from the empty frontier back to it has a length in columns that
// s divides, and s is the largest such number. 0 when the class has no cycle. Each
// frontier gets the length of one walk to it from the empty one (a label); s is the
// gcd over every column step u -> w of label(u) + 1 - label(w), which every cycle's
// length is the sum of. One sweep of a column per column of the longest such walk,
// and one more, or fewer once the gcd is 1. False when the stop flag asks (*period untouched).
bool columnPeriod(const CellStrip& strip, const FrontierPlan& plan, StandingTeam& team,
                  const std::atomic<bool>* stop, int* period);
