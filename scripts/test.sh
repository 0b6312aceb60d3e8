#!/usr/bin/env bash
# Sets the project up and runs every test: once in the normal build (g++)
# and once in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# compiled with clang, whose checks reach further than g++'s. Each test
# binary runs whole, in one process; neither build carries more debugging
# information than the sanitizers' reports need (line tables). Each leg's
# time (build and tests) is printed on a line of its own starting with
# "=== leg", and both again at the end. The sanitizer build also runs the
# load check on all code its compiler generates (TQ5_VERIFY_COMPILED_CODE).
set -euo pipefail
cd "$(dirname "$0")/.."
# JOBS caps the build's jobs and the test processes run at once alike.
jobs=${JOBS:-$(nproc)}
times=()

# Runs one leg, NAME then its command, and prints how long it took, whether
# it passed or not; a failed leg ends the script with its status. A leg
# chains its steps with && (set -e does not reach into a function whose
# status is tested).
timed_leg() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  local took=$((SECONDS - start)) outcome=passed
  [ "$status" -eq 0 ] || outcome="failed with status $status"
  times+=("$(printf '=== leg %s (build and tests): %d min %02d s, %s' \
             "$name" $((took / 60)) $((took % 60)) "$outcome")")
  echo "${times[-1]}"
  return "$status"
}

# Installs what is missing and configures BUILD_DIR with the arguments,
# then builds every target there.
build_all() {
  local dir=$1
  shift
  BUILD_DIR=$dir bash scripts/setup.sh "$@" &&
    cmake --build "$dir" -j "$jobs"
}

normal_leg() {
  build_all build -DTQ5_WHOLE_TEST_BINARIES=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" &&
    ctest --test-dir build --output-on-failure -j "$jobs"
}

sanitizer_leg() {
  build_all build-asan -DTQ5_WHOLE_TEST_BINARIES=ON -DTQ5_SANITIZE=ON -DTQ5_BENCH=OFF \
    -DTQ5_VERIFY_COMPILED_CODE=ON \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
    -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

# Includes point down the layers (also a test; this fails fast).
bash scripts/check-layers.sh

timed_leg normal normal_leg
timed_leg sanitizer sanitizer_leg
printf '%s\n' "${times[@]}"
