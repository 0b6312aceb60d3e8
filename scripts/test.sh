#!/usr/bin/env bash
# Sets the project up and runs every test: once in the normal build (g++)
# and once in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# compiled with clang, whose checks reach further than g++'s. Each test
# binary runs whole, in one process; neither build carries more debugging
# information than the sanitizers' reports need (line tables).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Includes point down the layers (also a test; this fails fast).
bash scripts/check-layers.sh

BUILD_DIR=build bash scripts/setup.sh -DTQ5_WHOLE_TEST_BINARIES=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
ctest --test-dir build --output-on-failure -j "$jobs"

BUILD_DIR=build-asan bash scripts/setup.sh -DTQ5_WHOLE_TEST_BINARIES=ON -DTQ5_SANITIZE=ON -DTQ5_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" \
  -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
