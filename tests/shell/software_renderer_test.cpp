/*
 * Checks is_software_renderer against a table of renderer strings. CPU rasterisers count as
 * software in any letter case, and so does an empty string. Hardware drivers and a virtualised GPU
 * do not.
 */
#include "shell/software_renderer.h"

#include <gtest/gtest.h>

namespace tz::testing {
namespace {

TEST(SoftwareRenderer, OnlyCpuRasterisersCountAsSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"LLVMPIPE (LLVM 19.1.7, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
  };
  // Each failure prints the renderer string it was given.
  for (const auto& c : cases) EXPECT_EQ(shell::is_software_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace tz::testing
