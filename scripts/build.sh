#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUILD_DIR). SANITIZE=1 builds with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, without the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# Lets ccache reuse objects between clones of the repository in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
# With debug information on, ccache also hashes the build folder by default, so another clone
# missed every object; the line tables then name the folder that first built an object.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [ "${SANITIZE:-0}" = 1 ]; then
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  options+=(-DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
            -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" -DQUILLO_BENCH=OFF)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "${options[@]}" >/dev/null
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
