// Ending on request: the stop signals set one flag that every wait looks at,
// and a closed pipe becomes a failed write that the writer can answer. The
// wake signals set flags of their own, which end a wait without a stop.
#include <cerrno>
#include <csignal>

#include "platform/system.h"

namespace platform {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t refreshWaiting = 0;
volatile std::sig_atomic_t reloadWaiting = 0;

void OnStopSignal(int) { stopRequested = 1; }

void OnWakeSignal(int signal) {
    if (signal == SIGHUP) reloadWaiting = 1;
    else refreshWaiting = 1;
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns at once with EINTR.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopRequested != 0; }

bool WriteFailedForGoneReader() { return errno == EPIPE; }

void CatchWakeSignals() {
    struct sigaction action {};
    action.sa_handler = OnWakeSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

WakeSignal TakeWakeSignal() {
    if (reloadWaiting != 0) {
        reloadWaiting = 0;
        return WakeSignal::Reload;
    }
    if (refreshWaiting != 0) {
        refreshWaiting = 0;
        return WakeSignal::Refresh;
    }
    return WakeSignal::None;
}

bool WakeSignalWaiting() { return reloadWaiting != 0 || refreshWaiting != 0; }

}  // namespace platform
