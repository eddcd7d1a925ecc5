#!/usr/bin/env bash
# Renders named screens of the real app to PNG files, once in light and once in
# dark appearance (<screen>-light.png, <screen>-dark.png, and screens.json with
# the texts each screen drew):
#
#   scripts/screenshot.sh sign-in initial dashboard --out shots/
#   scripts/screenshot.sh --list
#
# Options: --out DIR (default: shots/ in the checkout), --lang ID (for example
# zh-Hans), --appearance light|dark (repeatable; default both), --size WxH
# (default 1440x900; 960x680 is the window's minimum). No screen names
# means every screen. The app gets a private temporary home folder and the
# stand-in hosted service; it runs under xvfb-run when there is no display.
# It does not build: build first (scripts/run.sh, or cmake --build build).
# Exits non-zero, naming the screen, when a screen cannot be reached, comes out
# blank or draws texts the installed fonts cannot show.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
    echo "usage: scripts/screenshot.sh [--list] [--out DIR] [--lang ID] [--appearance light|dark] [--size WxH] [SCREEN...]" >&2
    exit 2
}

list_only=0
out_dir="$ROOT/shots"
app_arguments=()
while [ "$#" -gt 0 ]; do
    case "$1" in
        --list) list_only=1 ;;
        --out) [ "$#" -ge 2 ] || usage; out_dir="$2"; shift ;;
        --lang|--appearance|--size) [ "$#" -ge 2 ] || usage; app_arguments+=("$1" "$2"); shift ;;
        -h|--help) usage ;;
        -*) echo "unknown option: $1" >&2; usage ;;
        *) app_arguments+=("$1") ;;
    esac
    shift
done

app="$BUILD_DIR/bin/zorvath-screenshots"
if [ ! -x "$app" ]; then
    echo "No screenshot renderer at $app: build it first (cmake --build ${BUILD_DIR#"$ROOT"/} --parallel 3)." >&2
    exit 1
fi

if [ "$list_only" -eq 1 ]; then
    QT_QPA_PLATFORM=offscreen exec "$app" --list
fi

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
if [ ! -d "$ROOT/tools/orvane-core/node_modules" ]; then
    (cd "$ROOT/tools/orvane-core" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Everything the app writes (settings, sign-in items, the core fixture) stays here.
private_home="$(mktemp -d "${TMPDIR:-/tmp}/zorvath-shots.XXXXXX")"
hosted_pid=""
cleanup() {
    if [ -n "$hosted_pid" ]; then kill "$hosted_pid" 2>/dev/null || true; fi
    rm -rf "$private_home"
}
trap cleanup EXIT

export HOME="$private_home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export PATH="$ROOT/tools/launchctl:$PATH"
# Keep the run off the desktop session: no notifications, no keyring.
unset DBUS_SESSION_BUS_ADDRESS
# One device pixel per point, so every image is 1440×900.
export QT_ENABLE_HIGHDPI_SCALING=0 QT_SCALE_FACTOR=1
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
fi

# The stand-in hosted service on a free port. Sign-ins wait until the run
# approves them through the login page, so the waiting state can be shown.
echo '{"autoApproveAfterMs": -1}' > "$HOME/hosted-config.json"
coproc HOSTED { exec node "$ROOT/tools/hosted-service/server.mjs" --port 0 --config "$HOME/hosted-config.json"; }
hosted_pid=$HOSTED_PID
if ! read -r hosted_line <&"${HOSTED[0]}"; then
    echo "The stand-in hosted service did not start." >&2
    exit 1
fi
export ZORVATH_HOSTED_SERVICE_URL="${hosted_line##* }"

run_app=(timeout 720 "$app" --out "$out_dir" --core "$ROOT/tools/orvane-core" "${app_arguments[@]}")
status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "${run_app[@]}" || status=$?
else
    unset QT_QPA_PLATFORM
    # Our own folder for the X authority file: xvfb-run fails the whole run
    # (status 5) when it cannot remove a folder of its own afterwards.
    xauth_dir="$(mktemp -d)"
    xvfb-run -a -f "$xauth_dir/Xauthority" -s "-screen 0 1440x900x24" "${run_app[@]}" || status=$?
    rm -rf "$xauth_dir" || true
fi
[ "$status" -eq 0 ] && echo "Screenshots in $out_dir"
exit "$status"
