#!/usr/bin/env bash
# Runs a program in the real Orvanta on the X server of xvfb-run: Ctrl+R, the TextWindow's
# question answered with "Ada", the ellipse the program then draws, Ctrl+Escape, and quitting
# during a second run. Usage: run-flow-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
source "$(dirname "$0")/../end-to-end-support.sh"
cat > "$work/Greeter.sb" <<'PROGRAM'
TextWindow.Title = "Greeter Console"
GraphicsWindow.Title = "Greeter Canvas"
GraphicsWindow.Left = 20
GraphicsWindow.Top = 20
TextWindow.Left = 800
TextWindow.Top = 60
GraphicsWindow.BackgroundColor = "White"
TextWindow.WriteLine("What is your name?")
name = TextWindow.Read()
TextWindow.WriteLine("Hello, " + name + "!")
If name = "Ada" Then
  GraphicsWindow.BrushColor = "#E02020"
  GraphicsWindow.FillEllipse(120, 90, 280, 160)
EndIf
GraphicsWindow.MouseDown = OnDown
Sub OnDown
  TextWindow.WriteLine("click")
EndSub
PROGRAM

"$orvanta" "$work/Greeter.sb" &
pid=$!
main="$(find_window Orvanta)"
sleep 1
capture "$main" run-flow-before-run.png

press_in "$main" ctrl+r
console="$(find_window 'Greeter Console')"
canvas="$(find_window 'Greeter Canvas')"
tree="$(xwininfo -root -tree)"
grep -q '"Greeter Console"' <<<"$tree" && echo "xwininfo: TextWindow"
grep -q '"Greeter Canvas"' <<<"$tree" && echo "xwininfo: GraphicsWindow"
sleep 1
capture "$console" run-flow-text-window-question.png

xdotool windowfocus --sync "$console" 2>/dev/null || xdotool windowfocus "$console"
sleep 0.3
xdotool type --delay 60 "Ada"
xdotool key Return
sleep 1.5
capture "$console" run-flow-text-window-answered.png
capture "$canvas" run-flow-graphics-window.png
capture "$main" run-flow-running.png
"$python" "$here/run-flow-check-image.py" ellipse "$shots/run-flow-graphics-window.png"
"$python" "$here/run-flow-check-image.py" button "$shots/run-flow-running.png" stop

press_in "$main" ctrl+Escape
sleep 1.5
capture "$main" run-flow-stopped.png
"$python" "$here/run-flow-check-image.py" button "$shots/run-flow-stopped.png" run

# A second run, left waiting in TextWindow.Read, then Quit: the application ends at once.
press_in "$main" ctrl+r
sleep 1.5
capture "$main" run-flow-second-run.png
"$python" "$here/run-flow-check-image.py" button "$shots/run-flow-second-run.png" stop
start=$(date +%s%N)
press_in "$main" ctrl+q
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then echo "Orvanta did not quit during a run" >&2; exit 1; fi
wait "$pid" && status=0 || status=$?
pid=""
echo "quit: status $status after $(( ($(date +%s%N) - start) / 1000000 )) ms"
