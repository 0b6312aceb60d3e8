#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), then
# configures and builds into BUILD_DIR (default: build): the targets that
# TARGETS names (blank-separated), else everything, with JOBS jobs (default:
# the processors there are). Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make bison locales libgtest-dev libgmock-dev googletest
          libbenchmark-dev libffi-dev clang libclang-rt-14-dev
          unixodbc-dev libsqliteodbc odbc-postgresql postgresql)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

# Locales the tests use: a UTF-8 one and a double-byte one.
for loc in en_US:UTF-8 zh_CN:GBK; do
  name=${loc%%:*}; charset=${loc##*:}
  locale -a 2>/dev/null | grep -qix "$name.$charset\|$name.${charset//-/}" ||
    localedef -i "$name" -f "$charset" "$name.$charset" 2>/dev/null || true
done

build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
targets=()
for target in ${TARGETS:-}; do targets+=(--target "$target"); done
cmake -S . -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
