// Natively a build is cancelled by SIGINT (Ctrl+C), SIGTERM (what kill and timeout send, and
// how a CI runner stops a job), SIGHUP (the terminal went away) or an Escape typed on a
// terminal. The handler only records the signal; the build sees it at its next check, so a
// cancelled build still removes its folder like one cancelled by Escape, instead of the
// process dying with a half-built folder under its final name.
//
// The terminal is the build's to change and to read only while its process group is the
// terminal's foreground group. A background job ("zuzararur ... &" in an interactive
// shell) that set the terminal's mode would be stopped by SIGTTOU ("Stopped (tty output)"),
// even with all of its output redirected, and one that read the terminal by SIGTTIN; such a
// build leaves the terminal alone and Escape unwatched (Ctrl+C does not reach it either:
// kill does). A terminal that is not the process's controlling terminal has no foreground
// group of the process's to ask about and sends neither signal, so it is watched.
//
// Keys other than Escape send escape sequences too (an arrow: ESC [ A; F1: ESC O P), whose
// bytes come together: only an Escape that nothing follows within a short wait is the
// Escape key.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "builder/progress/cancel_check.h"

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

CancelCheckState& CancelCheck() {
  static CancelCheckState state;
  return state;
}

extern "C" void RecordInterrupt(int) {
  interrupted = 1;
}

constexpr unsigned char kEscape = 0x1B;

// How long the rest of a key's escape sequence may take to follow its Escape. A terminal
// sends a key's sequence in one write; over a slow remote link its bytes can come apart by
// some tens of milliseconds. The wait is only ever spent after an Escape was read.
constexpr int kSequenceWaitMilliseconds = 100;

// Standard input may be changed and read without a job-control stop: the process's group
// is the foreground group of its controlling terminal, or the terminal is another one.
bool TerminalIsOurs() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (foreground == -1) {
    return errno == ENOTTY;  // not the controlling terminal: no stop signals come from it
  }
  return foreground == getpgrp();
}

// One byte of standard input, waiting at most `milliseconds` for it.
bool ReadByte(unsigned char* byte, int milliseconds) {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, milliseconds) <= 0 || (input.revents & POLLIN) == 0) {
    return false;
  }
  return read(STDIN_FILENO, byte, 1) == 1;
}

// Takes the rest of a key's sequence whose Escape was followed by `first`: after ESC [ the
// parameter and intermediate bytes up to a final byte (0x40 to 0x7E); after ESC O one more
// byte (F1 to F4 and the keypad); anything else (Alt with a key) ends with `first`.
void DropSequenceRest(unsigned char first) {
  unsigned char byte = 0;
  if (first == '[') {
    while (ReadByte(&byte, kSequenceWaitMilliseconds)) {
      if (byte >= 0x40 && byte <= 0x7E) {
        return;
      }
    }
  } else if (first == 'O') {
    (void)ReadByte(&byte, kSequenceWaitMilliseconds);  // a lost final byte ends the key
  }
}

// Reads what is waiting on a terminal standard input; true when a lone Escape was among it.
// Other keys and sequences are taken and dropped, so they do not pile up behind the build.
bool EscapeWaiting() {
  if (!CancelCheck().terminalChanged || !TerminalIsOurs()) {
    return false;  // moved to the background since: reading would stop the build
  }
  unsigned char byte = 0;
  while (ReadByte(&byte, 0)) {
    while (byte == kEscape) {
      unsigned char next = 0;
      if (!ReadByte(&next, kSequenceWaitMilliseconds)) {
        return true;  // nothing follows: the Escape key
      }
      if (next != kEscape) {
        DropSequenceRest(next);
        break;
      }
      byte = next;  // Escape twice (or Alt with an arrow): the second one decides
    }
  }
  return false;
}

}  // namespace

void ArmCancelCheck() {
  CancelCheckState& state = CancelCheck();
  if (state.armed) {
    return;
  }
  state.armed = true;
  interrupted = 0;
  struct sigaction action = {};
  action.sa_handler = RecordInterrupt;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kCancelSignalCount; ++i) {
    // A signal that the process was started ignoring stays ignored (nohup ignores
    // SIGHUP, a shell's background job SIGINT), as the one who started it asked for that.
    sigaction(kCancelSignals[i], nullptr, &state.savedActions[i]);
    if (state.savedActions[i].sa_handler != SIG_IGN) {
      sigaction(kCancelSignals[i], &action, nullptr);
    }
  }
  if (isatty(STDIN_FILENO) && TerminalIsOurs() &&
      tcgetattr(STDIN_FILENO, &state.savedTerminal) == 0) {
    struct termios raw = state.savedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    state.terminalChanged = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
}

void DisarmCancelCheck() {
  CancelCheckState& state = CancelCheck();
  if (!state.armed) {
    return;
  }
  if (state.terminalChanged) {
    // A build moved to the background since it changed the mode still puts the mode back,
    // without being stopped for it: SIGTTOU is held back while it does.
    sigset_t ttou;
    sigset_t saved;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &state.savedTerminal);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    state.terminalChanged = false;
  }
  for (int i = 0; i < kCancelSignalCount; ++i) {
    sigaction(kCancelSignals[i], &state.savedActions[i], nullptr);
  }
  state.armed = false;
}

// A signal is answered once, like an Escape that is taken out of the queue when seen: every
// check after the one that answered starts afresh. Waits only after an Escape, for what may
// follow it.
bool PlatformCancelRequested() {
  if (interrupted != 0) {
    interrupted = 0;
    return true;
  }
  return EscapeWaiting();
}
