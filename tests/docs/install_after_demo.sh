#!/usr/bin/env bash
# The user's guide installs the server directory right after
# scripts/demo.sh: checks that the targets the demo builds are enough for
# `cmake --install` in a fresh build folder. So that this takes seconds and
# not a build of the whole system, the compiler and the linker are stood in
# for by a launcher that only makes the file each step would write; the
# rest of the build (its copies and links) runs as it is.
#
#   install_after_demo.sh TOP GENERATOR
set -uo pipefail
top=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=$(sed -n 's/^TARGETS="\([^"]*\)".*/\1/p' "$top/scripts/demo.sh")
if [[ -z "$targets" ]]; then
  echo "FAIL: scripts/demo.sh names no TARGETS"
  exit 1
fi

# The stand-in: makes the output (-o) and the dependency file (-MF) that the
# real tool would, empty.
cat >"$work/stand-in" <<'TOOL'
#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in
    -o | -MF) mkdir -p "$(dirname "$2")" && : >"$2"; shift ;;
  esac
  shift
done
TOOL
chmod +x "$work/stand-in"

launch="-DCMAKE_C_COMPILER_LAUNCHER=$work/stand-in -DCMAKE_CXX_COMPILER_LAUNCHER=$work/stand-in
        -DCMAKE_C_LINKER_LAUNCHER=$work/stand-in -DCMAKE_CXX_LINKER_LAUNCHER=$work/stand-in"
# shellcheck disable=SC2086
if ! cmake -S "$top" -B "$work/build" -G "$generator" -DTQ5_BENCH=OFF $launch >"$work/log" 2>&1; then
  echo "FAIL: the fresh build folder does not configure:"; cat "$work/log"; exit 1
fi
target_args=()
for target in $targets; do target_args+=(--target "$target"); done
if ! cmake --build "$work/build" -j2 "${target_args[@]}" >"$work/log" 2>&1; then
  echo "FAIL: the demo's targets ($targets) do not build:"; tail -20 "$work/log"; exit 1
fi
if ! cmake --install "$work/build" --prefix "$work/prefix" >"$work/log" 2>&1; then
  echo "FAIL: the install after the demo's targets ($targets) fails:"; cat "$work/log"; exit 1
fi
