// A job started in the background of a terminal's session, as a shell starts "program &":
// the session's leader (the child of forkpty, standing for the shell) waits for it.
#pragma once

#include <sys/types.h>

// What became of the job.
enum class BackgroundJobEnd {
  kEnded,    // it ended; its wait status is given
  kStopped,  // the terminal stopped it (SIGTTOU, SIGTTIN); it is killed
  kNoEnd,    // it did not end within the rounds; it is killed
};

// Puts `job` in a process group of its own (done by the job too, so that neither waits for
// the other) and waits for it, `rounds` times 5 ms at most.
BackgroundJobEnd AwaitBackgroundJob(pid_t job, int rounds, int* status);
