#!/usr/bin/env bash
# Sets the project up and runs the main job on an example: compiles a BASIC
# program, archives it as an image, reads the image back in a fresh process
# and runs its Main procedure. The test host stands in for the console host
# until that exists.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
image=$(mktemp /tmp/factorial.XXXXXX)
trap 'rm -f "$image"' EXIT
./build/tests/host/tq5_testhost --save-image "$image" examples/factorial.bas
./build/tests/host/tq5_testhost --load-image "$image"
