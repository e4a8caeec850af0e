/*
 * Polls a child with waitpid until it ends, stops or the rounds run out.
 */
#include "common/background_job_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

BackgroundJobEnd AwaitBackgroundJob(pid_t job, int rounds, int* status) {
  setpgid(job, job);
  for (int i = 0; i < rounds; ++i) {
    // Without WUNTRACED a stopped child would look like one still running.
    const pid_t ended = waitpid(job, status, WNOHANG | WUNTRACED);
    if (ended == job && WIFSTOPPED(*status)) {
      kill(job, SIGKILL);
      waitpid(job, nullptr, 0);
      return BackgroundJobEnd::kStopped;
    }
    if (ended == job) {
      return BackgroundJobEnd::kEnded;
    }
    usleep(5000);
  }
  kill(job, SIGKILL);
  return BackgroundJobEnd::kNoEnd;
}
