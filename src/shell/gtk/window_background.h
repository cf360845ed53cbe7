#pragma once

#include <gdk/gdk.h>

#include <cstddef>
#include <string_view>

#include "common/shared_constants.h"

namespace tz {

namespace window_background_detail {

constexpr int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

constexpr double channel(std::string_view hex, std::size_t index) {
  return (hex_digit(hex[1 + 2 * index]) * 16 + hex_digit(hex[2 + 2 * index])) / 255.0;
}

}  // namespace window_background_detail

// The same colour for the web view, which paints it until the page's first frame.
inline constexpr GdkRGBA kWindowBackgroundRgba{window_background_detail::channel(kWindowBackground, 0),
                                               window_background_detail::channel(kWindowBackground, 1),
                                               window_background_detail::channel(kWindowBackground, 2), 1.0};

}  // namespace tz
