#!/usr/bin/env bash
# Checks that every path into the build folder that a file of examples/
# names ("build/bin/Tavrun" in a comment that tells how to run it) is a
# file the build made: BUILD stands for the "build" the comments name.
#
#   example_paths.sh EXAMPLES BUILD
set -uo pipefail
examples=$1
build=$2
failures=0
while IFS=: read -r file path; do
  if [[ ! -f "$build/${path#build/}" ]]; then
    echo "FAIL $file names $path, which the build does not make"
    failures=$((failures + 1))
  fi
done < <(cd "$examples" && grep -oE '\bbuild/[A-Za-z0-9_./-]*[A-Za-z0-9_]' -r . | sed 's|^\./||')
exit $((failures > 0))
