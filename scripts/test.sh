#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds again with the sanitizers
# (build-asan/) and runs every test there too, failing on any report. Screens are tested under Qt's
# offscreen platform, so no display is needed. QUILLO_SANITIZE=0 skips the second round.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 --parallel "${JOBS:-$(nproc)}"

if [ "${QUILLO_SANITIZE:-1}" != 0 ]; then
  BUILD_DIR=build-asan SANITIZE=1 bash scripts/build.sh
  export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:strict_init_order=1
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure --timeout 600 --parallel "${JOBS:-$(nproc)}"
fi
