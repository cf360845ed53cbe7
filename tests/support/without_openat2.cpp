// With TZ_TESTS_WITHOUT_OPENAT2=1 the test binary runs as on a kernel without openat2(2) (before 5.6,
// or a sandbox that filters it): a seccomp filter, set before main and inherited by every thread and
// every child such as the test host, answers the call with ENOSYS, so the host takes its fallback walk.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/without_openat2.h"

namespace tz::testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "no audit architecture for this machine"
#endif

bool take_openat2_away() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::fprintf(stderr, "openat2 could not be taken away: %s\n", std::strerror(errno));
    std::abort();
  }
  return true;
}

const char* switch_value() { return std::getenv("TZ_TESTS_WITHOUT_OPENAT2"); }

const bool taken_away = switch_value() != nullptr && std::strcmp(switch_value(), "1") == 0 && take_openat2_away();

}  // namespace

bool openat2_taken_away() { return taken_away; }

}  // namespace tz::testing
