// The wall time of a step of the closed form, added to one of ProofStepTimes's
// figures (closed_form_records.h) when the step ends; nothing when there is none.
#pragma once

#include <chrono>

#include "closed_form/closed_form_records.h"

struct StepClock {
    explicit StepClock(double* figure) : into(figure) {
        if (into != nullptr) {
            start = std::chrono::steady_clock::now();
        }
    }
    ~StepClock() {
        if (into != nullptr) {
            *into += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;

    double* into;
    std::chrono::steady_clock::time_point start;
};

// The figure of times chosen by member, or null when there are no times.
inline double* stepFigure(ProofStepTimes* times, double ProofStepTimes::*member) {
    return times == nullptr ? nullptr : &(times->*member);
}
