#!/usr/bin/env bash
# Sets up the machine, builds everything once and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
ctest --preset default -j "$(nproc)" --timeout 300
