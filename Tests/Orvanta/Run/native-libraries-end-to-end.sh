#!/usr/bin/env bash
# Runs two programs that use installed native libraries in the real Orvanta on the X server of
# xvfb-run: one whose library answers from its Brisola (its TextWindow shows 15), one whose
# library lost its compiled file (the Output panel lists it under "Native libraries:").
# Usage: native-libraries-end-to-end.sh ORVANTA SCREENSHOT_DIR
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
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM

# The store: MathHelpers linked into Brisola, Calc compiled but without its library file.
store="$work/data/Orvanta/NativeLibraries"
package() { # namespace configuration artifact
    mkdir -p "$store/$1.swlib/Artifacts"
    cat > "$store/$1.swlib/manifest.json" <<JSON
{"formatVersion":1,"name":"$1","version":"1.0.0","namespace":"$1","product":"$1","providerType":"$1",
 "summary":"","minimumOrvantaVersion":"0.8.0","minimumSDKVersion":"1.0.0","capabilities":[],"dependencies":[]}
JSON
    cat > "$store/$1.swlib/Artifacts/build-metadata.json" <<JSON
{"formatVersion":1,"name":"$1","version":"1.0.0","namespace":"$1","product":"$1","providerType":"$1",
 "configuration":"$2","artifact":"$3","platform":"Linux","architecture":"$(uname -m)","swiftVersion":"$2",
 "minimumOrvantaVersion":"0.8.0","minimumSDKVersion":"1.0.0","requestedCapabilities":[],"dependencies":[],
 "builtAt":"2026-01-01T00:00:00Z"}
JSON
}
package MathHelpers host-linked host-linked-placeholder.so
package Calc debug libCalc.so
echo '["Calc", "MathHelpers"]' > "$store/enabled-libraries.json"

cat > "$work/Sum.sb" <<'PROGRAM'
TextWindow.Title = "Native Sum"
TextWindow.WriteLine(MathHelpers.Add(12, 3))
PROGRAM
cat > "$work/Calc.sb" <<'PROGRAM'
TextWindow.Title = "Native Calc"
TextWindow.WriteLine(Calc.Add(12, 3))
PROGRAM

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

# Runs one program with Ctrl+R, captures its TextWindow and the main window, and quits.
run_program() { # file console-title shot-prefix
    "$orvanta" "$work/$1" &
    pid=$!
    local main console
    main="$(find_window Orvanta)"
    sleep 1
    press_in "$main" ctrl+r
    console="$(find_window "$2")"
    sleep 2
    capture "$console" "$3-text-window.png"
    capture "$main" "$3-main-window.png"
    press_in "$main" ctrl+q
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    wait "$pid" && echo "$3: status 0" || echo "$3: status $?"
    pid=""
}

run_program Sum.sb "Native Sum" native-sum
run_program Calc.sb "Native Calc" native-calc
