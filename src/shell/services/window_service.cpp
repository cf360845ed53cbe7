#include "shell/services/window_service.h"

#include "ipc/argument_reader.h"

namespace tz::shell {

WindowService::WindowService(ThemeBackend& backend) : backend_(backend) {}

// Answered at once on the delivering thread, which for the window is the toolkit's main thread.
void WindowService::call(std::string_view operation, IpcRequest& request) {
  find_operation(kWindowOperations, "window", operation);
  answer_with(request.responder, [&]() -> Json {
    std::string theme = ArgumentReader(request.name, request.args).string("theme");
    if (theme != "dark" && theme != "light")
      throw CommandError("Das Farbschema muss \"dark\" oder \"light\" sein, nicht \"" + theme + "\"");
    backend_.prefer_dark(theme == "dark");
    return nullptr;
  });
}

}  // namespace tz::shell
