#!/usr/bin/env bash
# Runs the real Orvanta on the X server of xvfb-run, finds its window, types a call into the
# editor and saves screenshots. Usage: main-window-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$shots" "$work/home" "$work/config" "$work/data" "$work/cache"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/run"
unset QT_QPA_PLATFORM
printf "' A maze, one step at a time\nTextWindow.WriteLine(\"Hello from Maze\")\n" > "$work/Maze.sb"
printf "not a program\n" > "$work/notes.txt"

# Only the program opens; the text file is not an open request.
"$orvanta" "$work/Maze.sb" "$work/notes.txt" -- first-argument &
pid=$!

window=""
for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name '^Orvanta$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then echo "no Orvanta window appeared" >&2; exit 1; fi

info="$(xwininfo -id "$window")"
width="$(sed -n 's/^ *Width: *//p' <<<"$info")"
height="$(sed -n 's/^ *Height: *//p' <<<"$info")"
title="$(xdotool getwindowname "$window")"
echo "window: $title ${width}x${height}"

sleep 1
import -window "$window" "$shots/main-window.png"

# A click in the editor, then a call being typed: the signature hint appears over the editor.
xdotool mousemove --window "$window" 400 400 click 1
xdotool key --window "$window" ctrl+End Return
xdotool type --window "$window" --delay 20 'TextWindow.WriteLine('
sleep 1
import -window "$window" "$shots/main-window-signature-hint.png"

# Ctrl+N opens a second untitled tab.
xdotool key --window "$window" ctrl+n
sleep 1
import -window "$window" "$shots/main-window-new-tab.png"
echo "screenshots: $shots"
