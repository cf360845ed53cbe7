# Sourced by the build scripts: a rebuild of unchanged sources (the sanitizer builds, a second run) comes
# from the compiler cache when ccache is installed.
compiler_cache=()
if command -v ccache >/dev/null; then
  compiler_cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
