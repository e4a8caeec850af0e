// Natively a build is cancelled by SIGINT (Ctrl+C), SIGTERM (what kill and timeout send, and
// how a CI runner stops a job), SIGHUP (the terminal went away) or an Escape typed on a
// terminal. The handler only records the signal; the build sees it at its next check, so a
// cancelled build still removes its folder like one cancelled by Escape, instead of the
// process dying with a half-built folder under its final name.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "builder/cancel_check.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCancelSignalCount = sizeof kCancelSignals / sizeof kCancelSignals[0];

struct CancelCheckState {
  bool armed = false;
  bool terminalChanged = false;
  struct termios savedTerminal = {};
  struct sigaction savedActions[kCancelSignalCount] = {};
};

CancelCheckState& State() {
  static CancelCheckState state;
  return state;
}

extern "C" void RecordInterrupt(int) {
  interrupted = 1;
}

constexpr unsigned char kEscape = 0x1B;

// Reads what is waiting on a terminal standard input without blocking; true when an Escape
// was among it. Other keys are taken and dropped, so they do not pile up behind the build.
bool EscapeWaiting() {
  if (!State().terminalChanged) {
    return false;
  }
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  while (poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    unsigned char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) {
      return false;
    }
    if (byte == kEscape) {
      return true;
    }
  }
  return false;
}

}  // namespace

void ArmCancelCheck() {
  CancelCheckState& state = State();
  if (state.armed) {
    return;
  }
  state.armed = true;
  interrupted = 0;
  struct sigaction action = {};
  action.sa_handler = RecordInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kCancelSignalCount; ++i) {
    // Decision: a signal that the process was started ignoring stays ignored (nohup ignores
    // SIGHUP, a shell's background job SIGINT), as the one who started it asked for that.
    sigaction(kCancelSignals[i], nullptr, &state.savedActions[i]);
    if (state.savedActions[i].sa_handler != SIG_IGN) {
      sigaction(kCancelSignals[i], &action, nullptr);
    }
  }
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &state.savedTerminal) == 0) {
    struct termios raw = state.savedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    state.terminalChanged = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

void DisarmCancelCheck() {
  CancelCheckState& state = State();
  if (!state.armed) {
    return;
  }
  if (state.terminalChanged) {
    tcsetattr(STDIN_FILENO, TCSANOW, &state.savedTerminal);
    state.terminalChanged = false;
  }
  for (int i = 0; i < kCancelSignalCount; ++i) {
    sigaction(kCancelSignals[i], &state.savedActions[i], nullptr);
  }
  state.armed = false;
}

// A signal is answered once, like an Escape that is taken out of the queue when seen: every
// check after the one that answered starts afresh.
bool PlatformCancelRequested() {
  if (interrupted != 0) {
    interrupted = 0;
    return true;
  }
  return EscapeWaiting();
}
