#!/usr/bin/env bash
# Sets up the machine, builds Orvanta and starts it: bash Scripts/run.sh [FILE.sb…] [-- ARGUMENTS…]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Files named before "--" are relative to where the command was typed; the rest are passed as is.
arguments=()
files_done=false
for argument in "$@"; do
  if [ "$files_done" = false ] && [ "$argument" = "--" ]; then
    files_done=true
  elif [ "$files_done" = false ] && [ "${argument#/}" = "$argument" ]; then
    argument="$PWD/$argument"
  fi
  arguments+=("$argument")
done

cd "$root"
bash Scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target Orvanta
exec "$root/build/bin/Orvanta" "${arguments[@]+"${arguments[@]}"}"
