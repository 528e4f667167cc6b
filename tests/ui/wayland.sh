#!/usr/bin/env bash
# Runs a program on a real Wayland compositor: starts a headless weston with
# its own runtime folder and socket, runs the program there on Qt's wayland
# platform, and stops the compositor. Exits 77 (skipped) only where no
# compositor can be had.
#   tests/ui/wayland.sh PROGRAM [ARGUMENT...]
# Needs weston and qt6-wayland. With BRACKWOOD_WAYLAND_SCREENSHOT=FILE.png
# it saves the compositor's screen (weston-screenshooter) after 2 s. The
# output is 1280 x 800, or BRACKWOOD_WAYLAND_SIZE (WIDTHxHEIGHT).
# With BRACKWOOD_WAYLAND_INPUT_METHOD=PROGRAM weston runs nested on a private
# X server (Xvfb), whose keyboard and pointer give it a real seat, starts
# PROGRAM as its input method, and Qt's Wayland text input stays on. With
# BRACKWOOD_WAYLAND_SEAT=1 it runs so without an input method; either way
# BRACKWOOD_SEAT_DISPLAY names the X server, whose keyboard the program
# may type on (xdotool).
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
xserver=
input_method=${BRACKWOOD_WAYLAND_INPUT_METHOD:-}
seat=${BRACKWOOD_WAYLAND_SEAT:-$input_method}
cleanup() {
  [ -z "$compositor" ] || { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; }
  [ -z "$xserver" ] || { kill "$xserver" 2>/dev/null; wait "$xserver" 2>/dev/null; }
  rm -rf "$runtime"
}
trap cleanup EXIT

# The pixman renderer draws real pixels, so the screen can be shot; --debug
# lets the screenshooter in.
if [ -z "$seat" ]; then
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --socket="$socket" \
    --width="${size%x*}" --height="${size#*x}" --idle-time=0 --debug >"$runtime/weston.log" 2>&1 &
  compositor=$!
else
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed, so weston has no seat to run an input method on"
    exit 77
  fi
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$runtime/xdisplay" >"$runtime/xvfb.log" 2>&1 &
  xserver=$!
  for _ in $(seq 100); do
    [ -s "$runtime/xdisplay" ] && break
    sleep 0.1
  done
  # Without an input method of the test's own, none (not weston's keyboard).
  printf '[input-method]\npath=%s\n' "$input_method" >"$runtime/weston.ini"
  # The program may type on the seat's keyboard (xdotool on this display).
  export BRACKWOOD_SEAT_DISPLAY=:$(cat "$runtime/xdisplay")
  DISPLAY=:$(cat "$runtime/xdisplay") XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman \
    --socket="$socket" --width="${size%x*}" --height="${size#*x}" --config="$runtime/weston.ini" \
    --idle-time=0 >"$runtime/weston.log" 2>&1 &
  compositor=$!
fi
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
if [ -z "$input_method" ]; then
  export QT_IM_MODULE=none
else
  unset QT_IM_MODULE
fi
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
