#!/usr/bin/env bash
# Sets the project up and runs the main job on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/examples/foundation_demo
