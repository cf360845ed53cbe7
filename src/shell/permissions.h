#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tz::shell {

// The service operations the window "main" may request, as "service|operation".
class PermissionSet {
 public:
  static PermissionSet for_main_window();
  bool allows(std::string_view service, std::string_view operation) const;

 private:
  std::set<std::string, std::less<>> granted_;
};

}  // namespace tz::shell
