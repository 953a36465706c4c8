#!/usr/bin/env bash
# Runs two programs that use installed native libraries in the real Orvanta on the X server of
# xvfb-run: one whose library answers from its Brisola (its TextWindow shows 15), one whose
# library lost its compiled file (the Output panel lists it under "Native libraries:").
# Usage: native-libraries-end-to-end.sh ORVANTA SCREENSHOT_DIR
set -euo pipefail
orvanta="$1"
shots="$2"
source "$(dirname "$0")/../end-to-end-support.sh"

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
    wait_for_exit || true
    wait "$pid" && echo "$3: status 0" || echo "$3: status $?"
    pid=""
}

run_program Sum.sb "Native Sum" native-sum
run_program Calc.sb "Native Calc" native-calc
