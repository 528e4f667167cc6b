#!/usr/bin/env bash
# Runs a program on a real Wayland compositor: starts a headless weston with
# its own runtime folder and socket, runs the program there on Qt's wayland
# platform, and stops the compositor. Exits 77 (skipped) only where no
# compositor can be had.
#   tests/ui/wayland.sh PROGRAM [ARGUMENT...]
# Needs weston and qt6-wayland. With BRACKWOOD_WAYLAND_SCREENSHOT=FILE.png
# it saves the compositor's screen (weston-screenshooter) after 2 s. The
# output is 1280 x 800, or BRACKWOOD_WAYLAND_SIZE (WIDTHxHEIGHT).
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: tests/ui/wayland.sh PROGRAM [ARGUMENT...]" >&2; exit 2; }
if ! command -v weston >/dev/null; then
  echo "SKIP: weston is not installed, so there is no Wayland compositor to run on"
  exit 77
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/brackwood-wayland.XXXXXX")
chmod 700 "$runtime"
size=${BRACKWOOD_WAYLAND_SIZE:-1280x800}
socket=brackwood-$$
compositor=
cleanup() {
  [ -z "$compositor" ] || { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; }
  rm -rf "$runtime"
}
trap cleanup EXIT

# The pixman renderer draws real pixels, so the screen can be shot; --debug
# lets the screenshooter in.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --socket="$socket" \
  --width="${size%x*}" --height="${size#*x}" --idle-time=0 --debug >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "SKIP: the headless weston compositor did not start:"
  tail -n 5 "$runtime/weston.log"
  exit 77
fi

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
# The headless compositor has no seat, and Qt's Wayland text input fails on
# key events without one (a test's keys are synthesized): no input method.
export QT_IM_MODULE=none
unset DISPLAY
if [ -n "${BRACKWOOD_WAYLAND_SCREENSHOT:-}" ]; then
  "$@" &
  program=$!
  sleep 2
  (cd "$runtime" && weston-screenshooter) && mv "$runtime"/wayland-screenshot-*.png "$BRACKWOOD_WAYLAND_SCREENSHOT"
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  exit 0
fi
"$@"
