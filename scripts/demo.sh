#!/usr/bin/env bash
# Sets the project up and runs the main job on an example: the console host
# Tavrun compiles a BASIC source file with embedded SQL (after
# INCLUDE/SQLCA.BAS, its SQL communication area), precompiling its
# statements into a package of the embedded database "sample", and runs its
# Main procedure, which fills a table, lists it with a cursor and shows the
# results on the console.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/bin/Tavrun "INCLUDE/SQLCA.BAS examples/orders.bas" Main sample </dev/null
