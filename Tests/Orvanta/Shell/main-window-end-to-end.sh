#!/usr/bin/env bash
# Runs the real Orvanta on the X server of xvfb-run, finds its window, types a call into the
# editor and saves screenshots. Usage: main-window-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
source "$(dirname "$0")/../end-to-end-support.sh"
printf "' A maze, one step at a time\nTextWindow.WriteLine(\"Hello from Maze\")\n" > "$work/Maze.sb"
printf "not a program\n" > "$work/notes.txt"

# Only the program opens; the text file is not an open request.
"$orvanta" "$work/Maze.sb" "$work/notes.txt" -- first-argument &
pid=$!

window="$(find_window Orvanta)"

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
