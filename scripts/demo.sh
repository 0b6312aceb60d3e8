#!/usr/bin/env bash
# Sets the project up and runs the main job on an example: the console host
# Tavrun compiles a BASIC source file and runs its Main procedure, which
# prints its results on the console.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/host/Tavrun examples/factorial.bas Main sample
