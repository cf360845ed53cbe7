#pragma once

#include <string_view>

namespace tz::shell {

// Whether an OpenGL renderer string names a CPU rasteriser (Mesa's llvmpipe, softpipe or swrast),
// on which GPU compositing is slower than WebKit's own painting.
bool is_software_renderer(std::string_view renderer);

}  // namespace tz::shell
