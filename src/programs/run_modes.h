// The options' modes checked against the system that was read, shared by the dialogue
// and the command line. A refused mode ends the command-line run before the
// computation; the dialogue asks for the input file again.
#pragma once

#include <cstdint>
#include <string>

#include "closed_form/closed_form.h"
#include "exact/exact_run.h"

// What planModes prepares for the computation.
struct RunPlan {
    ExactPlan exact;            // in exact mode
    ClosedFormPlan closedForm;  // in rational mode
};

struct ModeRefusal {
    std::int64_t line = 0;  // the ".gf" line concerned; 0 for the system as a whole
    std::string problem;    // names the option, e.g. "--order does not allow ..."
};

// Right after reading: --order refuses a negative exponent in A(t); ITERATIONS auto
// (without --rational) sets iterationCount from --order and the smallest exponent m,
// floor(order / m), and refuses m <= 0 and counts beyond 32 bits. A(t) without any
// term needs no iteration at all: auto gives 0.
bool checkSystemForModes(ModeRefusal* refusal);

// Once iterationCount is known, for --bfile: every term up to truncationOrder must be
// final, which refuses an exponent of A(t) below 1 and fewer iterations than auto.
bool checkSystemForBFile(ModeRefusal* refusal);

// Once iterationCount is known: --rational's preparation, which sets truncationOrder
// and iterationCount, then, in exact mode, the plan of the exact run.
bool planModes(RunPlan& plan, ModeRefusal* refusal);
