/*
 * The handler only records the signal and sets a flag for the work to poll; the process ends
 * later, by re-raising it.
 */
#include "runtime/stop_signal.h"

#include <csignal>
#include <cstdlib>

namespace {

std::atomic<bool> stopRequested{false};
volatile sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

}  // namespace

std::atomic<bool>& stopSignalRequest() {
    return stopRequested;
}

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void endByStopSignal() {
    const int signal = stopSignal != 0 ? stopSignal : SIGINT;
    // With onStopSignal still installed, raise would merely set the flag again and return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // Reached if raise returns, as when the signal is blocked; SIGINT gives 128 + 2 = 130.
    std::_Exit(128 + signal);
}
