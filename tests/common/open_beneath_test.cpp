// The walk beneath a root, with openat2 and (in the ScopeWithoutOpenat2 pass) without it: what leads
// out is refused either way, and a link the fallback cannot follow is a loop, never "not a folder".

#include "common/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/without_openat2.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// Skipped outside the pass without openat2. It shows that the raw syscall itself fails with ENOSYS
// there, so the other test's fallback column really runs with openat2 unavailable.
TEST(WithoutOpenat2, TheSwitchAnswersOpenat2WithENOSYS) {
  if (!openat2_taken_away()) GTEST_SKIP() << "runs in the ScopeWithoutOpenat2 pass (TZ_TESTS_WITHOUT_OPENAT2=1)";
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  errno = 0;
  EXPECT_EQ(::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how), -1);
  EXPECT_EQ(errno, ENOSYS);
}

TEST(WithoutOpenat2, EveryLinkOrDotDotLeadingOutIsRefusedAndTheFallbackCallsALinkALoop) {
  TempDir dir;
  const fs::path root = dir / "root";
  write_file(root / "sub/file.txt", "inside");
  write_file(dir / "outside/secret.txt", "outside");
  fs::create_directory_symlink(dir / "outside", root / "out");
  fs::create_directory_symlink("sub", root / "in");
  fs::create_symlink("sub/file.txt", root / "file-link");
  FileDescriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root_fd.valid());
  // The same table runs in both passes, and fallback picks which expected errno column applies.
  const bool fallback = openat2_taken_away();
  struct Case {
    const char* relative;
    int flags;
    int with_openat2;  // 0: opened
    // Expected errno when openat2 is unavailable: every link, even one such as in or file-link
    // whose target stays inside the root, gives ELOOP instead of being followed.
    int without;
  };
  // Paths that climb out with .. are EXDEV in both passes. The absolute path is EXDEV with openat2
  // but ENOENT from the fallback, which treats it as relative to the root.
  const Case cases[] = {
      {"sub/file.txt", O_RDONLY, 0, 0},
      {"out/secret.txt", O_RDONLY, EXDEV, ELOOP},
      {"out", O_PATH, EXDEV, ELOOP},
      {"in/file.txt", O_RDONLY, 0, ELOOP},
      {"in/../out/secret.txt", O_RDONLY, EXDEV, ELOOP},
      {"file-link", O_PATH, 0, ELOOP},
      {"file-link", O_RDONLY, 0, ELOOP},
      {"../outside/secret.txt", O_RDONLY, EXDEV, EXDEV},
      {"sub/../../outside/secret.txt", O_RDONLY, EXDEV, EXDEV},
      {"/proc/self/root/etc/passwd", O_RDONLY, EXDEV, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    std::error_code error;
    FileDescriptor file = open_beneath(root_fd, c.relative, c.flags, error);
    // A valid descriptor is expected exactly when no error is set.
    const int expected = fallback ? c.without : c.with_openat2;
    EXPECT_EQ(error.value(), expected) << error.message();
    EXPECT_EQ(file.valid(), expected == 0);
  }
}

}  // namespace
}  // namespace tz::testing
