#!/usr/bin/env bash
# Sets up the machine, builds Orvanta and starts it: bash Scripts/run.sh [FILE.sb…] [-- ARGUMENTS…]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash Scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target Orvanta
exec "$root/build/bin/Orvanta" "$@"
