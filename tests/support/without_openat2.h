#pragma once

namespace tz::testing {

// Whether this run answers openat2(2) with ENOSYS (TZ_TESTS_WITHOUT_OPENAT2=1).
bool openat2_taken_away();

}  // namespace tz::testing
