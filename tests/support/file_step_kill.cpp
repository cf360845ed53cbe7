/*
 * Traces a child process with ptrace while a test's work runs, counting entries into file system
 * calls across all of its threads and, when asked, killing it at the n-th one. trace_file_steps
 * starts a Tracer on its own thread, waits until every existing thread is seized, runs the work
 * and then sets done. From then on the Tracer either detaches every thread or, once it has killed
 * the process, keeps waiting until the main pid is reaped. steps_, killed_ and reaped_ are touched
 * only on that tracing thread.
 */
#include "support/file_step_kill.h"

#include <dirent.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace tz::testing {
namespace {

bool file_step(long number) {
  switch (number) {
    case SYS_openat:
    case SYS_write:
    case SYS_pwrite64:
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_fchmod:
    case SYS_ftruncate:
    case SYS_linkat:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlinkat:
    case SYS_mkdirat:
    case SYS_close:
      return true;
    default:
      return false;
  }
}

// Thread ids are read from /proc/<pid>/task; the "." and ".." entries are skipped, and an
// unreadable folder yields an empty set.
std::set<pid_t> threads_of(pid_t pid) {
  std::set<pid_t> threads;
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return threads;
  while (dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') threads.insert(std::stoi(entry->d_name));
  }
  ::closedir(listing);
  return threads;
}

// Restarts a stopped thread, handing on a signal it was stopped for.
void resume(pid_t thread, int status) {
  int signal = 0;
  if (WIFSTOPPED(status)) {
    const int stop = WSTOPSIG(status);
    // A nonzero high byte marks a ptrace event stop, which carries no signal to deliver.
    const bool event = (status >> 16) != 0;
    // Syscall stops (SIGTRAP|0x80) and plain SIGTRAP come from tracing and are swallowed; any
    // other stop signal is handed on to the thread.
    if (!event && stop != (SIGTRAP | 0x80) && stop != SIGTRAP) signal = stop;
  }
  ::ptrace(PTRACE_SYSCALL, thread, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
}

class Tracer {
 public:
  Tracer(pid_t pid, int kill_at) : pid_(pid), kill_at_(kill_at) {}

  // Runs on one thread from attach to detach, as ptrace requires.
  void run(std::atomic<bool>& attached, const std::atomic<bool>& done) {
    for (pid_t thread : threads_of(pid_)) {
      // TRACESYSGOOD sets bit 0x80 on syscall stops so they differ from real SIGTRAPs, and
      // TRACECLONE attaches new threads automatically; the interrupt gives the loop a first stop
      // to resume with PTRACE_SYSCALL.
      if (::ptrace(PTRACE_SEIZE, thread, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE) == 0) {
        ::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr);
        traced_.insert(thread);
      }
    }
    // Set only after seizing, so the work starts with every existing thread traced.
    attached = true;
    while (!killed_ || !reaped_) {
      // done is honoured only before a kill; after a kill the loop must go on until the process is
      // reaped.
      if (done && !killed_) return detach();
      int status = 0;
      // WNOHANG lets the loop keep checking done instead of blocking in waitpid.
      const pid_t thread = ::waitpid(-1, &status, __WALL | WNOHANG);
      if (thread == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // A waitpid error, such as having no traced children left, ends the run.
      if (thread < 0) return;
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        traced_.erase(thread);
        if (thread == pid_) reaped_ = true;
        continue;
      }
      // After the kill, remaining stops are left alone, because SIGKILL ends those threads anyway.
      if (killed_) continue;
      // Syscall stops come at both entry and exit, and counts_as_step counts only entries, so each
      // call counts once.
      if (WSTOPSIG(status) == (SIGTRAP | 0x80) && counts_as_step(thread)) {
        // With kill_at 3 the third entry triggers the kill and that thread is not resumed, so its
        // call never runs; with kill_at 0 the count never matches and nothing is killed.
        if (++steps_ == kill_at_) {
          ::kill(pid_, SIGKILL);
          killed_ = true;
          continue;
        }
      }
      if ((status >> 16) == PTRACE_EVENT_CLONE) {
        unsigned long child = 0;
        ::ptrace(PTRACE_GETEVENTMSG, thread, nullptr, &child);
        // The new thread is recorded so detach can stop and release it later.
        traced_.insert(static_cast<pid_t>(child));
      }
      resume(thread, status);
    }
  }

  int steps() const { return steps_; }

 private:
  bool counts_as_step(pid_t thread) {
    __ptrace_syscall_info info{};
    // If the syscall info cannot be read, the stop is not counted.
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof info, &info) <= 0) return false;
    return info.op == PTRACE_SYSCALL_INFO_ENTRY && file_step(static_cast<long>(info.entry.nr));
  }

  // Stops every thread once more, so that each can be let go.
  void detach() {
    // Only a stopped tracee can be detached, so every traced thread is first made to stop.
    for (pid_t thread : traced_) ::ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr);
    std::set<pid_t> waiting = traced_;
    while (!waiting.empty()) {
      int status = 0;
      const pid_t thread = ::waitpid(-1, &status, __WALL);
      if (thread < 0) break;
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        waiting.erase(thread);
        continue;
      }
      if ((status >> 16) == PTRACE_EVENT_CLONE) {
        unsigned long child = 0;
        ::ptrace(PTRACE_GETEVENTMSG, thread, nullptr, &child);
        // A thread cloned during detaching is also interrupted and waited for, or it would stay
        // traced.
        waiting.insert(static_cast<pid_t>(child));
        traced_.insert(static_cast<pid_t>(child));
        ::ptrace(PTRACE_INTERRUPT, static_cast<pid_t>(child), nullptr, nullptr);
      }
      int signal = 0;
      const int stop = WSTOPSIG(status);
      if ((status >> 16) == 0 && stop != (SIGTRAP | 0x80) && stop != SIGTRAP) signal = stop;
      // A thread that fails to detach stays in waiting and is waited for again.
      if (::ptrace(PTRACE_DETACH, thread, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) == 0)
        waiting.erase(thread);
    }
  }

  pid_t pid_;
  int kill_at_;
  // Number of file-step entries seen so far, across all traced threads.
  int steps_ = 0;
  bool killed_ = false;
  bool reaped_ = false;
  std::set<pid_t> traced_;
};

}  // namespace

int trace_file_steps(pid_t pid, const std::function<void()>& work, int kill_at) {
  Tracer tracer(pid, kill_at);
  std::atomic<bool> attached = false, done = false;
  // The lambda captures by reference; every ptrace call for this trace is made on this one thread.
  std::thread tracing([&] { tracer.run(attached, done); });
  while (!attached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  work();
  done = true;
  tracing.join();
  // When a kill happened, kill_at is returned; otherwise the number of file steps counted during
  // the work.
  return kill_at > 0 && tracer.steps() >= kill_at ? kill_at : tracer.steps();
}

}  // namespace tz::testing
