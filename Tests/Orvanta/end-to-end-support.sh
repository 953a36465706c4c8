# Shared by the end-to-end scripts that drive the real Orvanta on the X server of xvfb-run.
# Source it after setting `shots` (the screenshot folder). It gives the script a private folder
# `work` with its own HOME and XDG folders (removed at exit, together with a still running `pid`)
# and the helpers below.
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

# Debian's interpreter, which carries python3-pil, even when another python3 comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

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
capture() { # window file-name
    xdotool windowraise "$1"
    sleep 0.5
    import -window "$1" "$shots/$2"
}

press_in() { # window keys
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
    xdotool key "$2"
}

# Waits up to five seconds for the process `pid` to end; false while it still runs.
wait_for_exit() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    ! kill -0 "$pid" 2>/dev/null
}
