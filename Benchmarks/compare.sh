#!/usr/bin/env bash
# Runs each benchmark program with the release build of sbrun and with its Python 3 and Lua 5.4
# peers, checks that they print the same, and prints the time ratios. The machine's speed
# drifts, so the commands run round-robin (each once per round) and every ratio is the median
# of the per-round ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
rounds=${ROUNDS:-5}
if [ ! -x "$build/bin/sbrun" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target sbrun >/dev/null
fi
sbrun="$build/bin/sbrun --statement-limit 100000000 --timeout 300 --depth 64"
lua=$(command -v lua5.4 || command -v lua || true)
# The interpreter itself, not a version manager's wrapper script that would add its own start-up.
python=$(python3 -c 'import sys; print(sys.executable)')

seconds() { # wall-clock seconds of one run of a command
  local start end
  start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-14s %9s %9s %9s %11s %11s\n' program orvanta python3 lua5.4 orv/python orv/lua
for sb in Benchmarks/programs/*.sb; do
  name=$(basename "$sb" .sb)
  py="Benchmarks/programs/$name.py"
  lu="Benchmarks/programs/$name.lua"
  out_orv=$($sbrun "$sb")
  out_py=$("$python" "$py")
  [ "$out_orv" = "$out_py" ] || { echo "$name: output differs: '$out_orv' vs '$out_py'" >&2; exit 1; }
  t_orv=() t_py=() t_lua=() r_py=() r_lua=()
  for ((round = 0; round < rounds; round++)); do
    o=$(seconds $sbrun "$sb")
    p=$(seconds "$python" "$py")
    t_orv+=("$o") t_py+=("$p") r_py+=("$(echo "$o / $p" | bc -l)")
    if [ -n "$lua" ]; then
      l=$(seconds "$lua" "$lu")
      t_lua+=("$l") r_lua+=("$(echo "$o / $l" | bc -l)")
    fi
  done
  if [ -n "$lua" ]; then
    lua_time=$(printf '%.3f' "$(median "${t_lua[@]}")")
    lua_ratio=$(printf '%.2f' "$(median "${r_lua[@]}")")
  else
    lua_time=- lua_ratio=-
  fi
  printf '%-14s %9.3f %9.3f %9s %11.2f %11s\n' "$name" "$(median "${t_orv[@]}")" "$(median "${t_py[@]}")" \
    "$lua_time" "$(median "${r_py[@]}")" "$lua_ratio"
done
echo "(seconds are medians; ratios are medians of per-round ratios, below 1 means Orvanta is faster)"
