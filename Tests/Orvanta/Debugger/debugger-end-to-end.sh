#!/usr/bin/env bash
# Debugs a program in the real Orvanta on the X server of xvfb-run: Ctrl+Shift+D, a gutter click
# that sets a breakpoint inside a Sub called in a loop, Continue until the second pass, a picture
# of the paused window, then quitting while the program is paused.
# Usage: debugger-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$(dirname "$0")/../end-to-end-support.sh"
cat > "$work/Lesson.sb" <<'PROGRAM'
Total = 0
For round = 1 To 3
  AddRound(round)
EndFor
TextWindow.WriteLine(Total)
Sub AddRound(points)
  bonus = points * 10
  Total = Total + points + bonus
EndSub
PROGRAM

click_at() { # window x y
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool click 1
    sleep 0.8
}

"$orvanta" "$work/Lesson.sb" &
pid=$!
main="$(find_window Orvanta)"
sleep 1.5
xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
sleep 0.3
xdotool key ctrl+shift+d
sleep 1.5
capture "$main" debugger-first-line.png
"$python" "$here/debugger-check-image.py" paused "$shots/debugger-first-line.png"

# The gutter of line 8 ("Total = Total + points + bonus"), found on the picture by its number's row.
read -r gutter_x line_y < <("$python" "$here/debugger-check-image.py" gutter "$shots/debugger-first-line.png" 8)
click_at "$main" "$gutter_x" "$line_y"
read -r continue_x continue_y < <("$python" "$here/debugger-check-image.py" continue "$shots/debugger-first-line.png")
click_at "$main" "$continue_x" "$continue_y"
click_at "$main" "$continue_x" "$continue_y"
sleep 1
capture "$main" debugger-paused-in-sub.png
"$python" "$here/debugger-check-image.py" paused "$shots/debugger-paused-in-sub.png"
"$python" "$here/debugger-check-image.py" dot "$shots/debugger-paused-in-sub.png"

# Quitting while the program is paused ends the application at once.
start=$(date +%s%N)
xdotool key ctrl+q
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then echo "Orvanta did not quit while paused" >&2; exit 1; fi
wait "$pid" && status=0 || status=$?
pid=""
echo "quit: status $status after $(( ($(date +%s%N) - start) / 1000000 )) ms"
