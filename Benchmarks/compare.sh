#!/usr/bin/env bash
# Runs each benchmark program with the release build of sbrun and with its Python 3 and Lua 5.4
# peers side by side, checks that they print the same, and prints the time ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
if [ ! -x "$build/bin/sbrun" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target sbrun >/dev/null
fi
sbrun="$build/bin/sbrun --statement-limit 100000000 --timeout 300 --depth 64"
lua=$(command -v lua5.4 || command -v lua || true)

seconds() { # best of three wall-clock runs of a command, in seconds
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || (( $(echo "$t < $best" | bc -l) )); then best=$t; fi
  done
  printf '%.3f' "$best"
}

printf '%-10s %10s %10s %10s %12s %12s\n' program orvanta python3 lua5.4 python/orv lua/orv
for sb in Benchmarks/programs/*.sb; do
  name=$(basename "$sb" .sb)
  out_orv=$($sbrun "$sb")
  out_py=$(python3 "Benchmarks/programs/$name.py")
  [ "$out_orv" = "$out_py" ] || { echo "$name: output differs: '$out_orv' vs '$out_py'" >&2; exit 1; }
  t_orv=$(seconds $sbrun "$sb")
  t_py=$(seconds python3 "Benchmarks/programs/$name.py")
  if [ -n "$lua" ]; then t_lua=$(seconds "$lua" "Benchmarks/programs/$name.lua"); else t_lua=nan; fi
  printf '%-10s %10s %10s %10s %12.2f %12s\n' "$name" "$t_orv" "$t_py" "$t_lua" \
    "$(echo "$t_py / $t_orv" | bc -l)" "$( [ "$t_lua" = nan ] && echo - || printf '%.2f' "$(echo "$t_lua / $t_orv" | bc -l)")"
done
echo "(ratios above 1 mean Orvanta is faster)"
