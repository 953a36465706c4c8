#!/usr/bin/env bash
# Runs a program in the real Orvanta on the X server of xvfb-run: Ctrl+R, the TextWindow's
# question answered with "Ada", the ellipse the program then draws, Ctrl+Escape, and quitting
# during a second run. Usage: run-flow-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# Debian's interpreter, which carries python3-pil, even when another python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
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
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM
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

# Waits until a visible window with exactly this title exists; prints its id.
find_window() {
    local found=""
    for _ in $(seq 1 300); do
        found="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    echo "no window titled $1 appeared" >&2
    return 1
}

# Without a window manager a capture shows whatever lies on top: raise the window first.
capture() {
    xdotool windowraise "$1"
    sleep 0.5
    import -window "$1" "$shots/$2"
}

press_in() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
    xdotool key "$2"
}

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
