#!/usr/bin/env bash
# Checks the calculator's accessibility tree with a real assistive-technology
# client: starts a virtual X server, a private D-Bus session bus (on which
# the AT-SPI bus starts), runs the program on the xcb platform, turns the
# screen reader on as one does when it starts (the AT-SPI bus's
# org.a11y.Status ScreenReaderEnabled and IsEnabled), before the program
# or, with BRACKWOOD_A11Y_START=late, once the window is up, and reads the
# tree from Python (pyatspi). Stops everything it started. Exits 77
# (skipped) only where no AT-SPI bus can be had.
#   tests/ui/a11y.sh PROGRAM A11Y_CELLS [LISTING]
# A11Y_CELLS is the program that prints the cells as the layout names them.
# Needs xvfb, xdotool, dbus-daemon, at-spi2-core and python3-pyatspi.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: tests/ui/a11y.sh PROGRAM A11Y_CELLS [LISTING]" >&2; exit 2; }
program=$1
cells=$2
listing=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
# Debian's own Python, where python3-pyatspi is installed.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core (the AT-SPI bus) is not installed"
command -v Xvfb >/dev/null || skip "xvfb is not installed"
# The window's focus and the keys typed come from the X server's own.
command -v xdotool >/dev/null || skip "xdotool is not installed"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/brackwood-a11y.XXXXXX")
chmod 700 "$runtime"
started=()
cleanup() {
  # The bus's children (the AT-SPI bus launcher and what it started) first.
  for pid in "${started[@]}"; do
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
      for grandchild in $(ps -o pid= --ppid "$child" 2>/dev/null); do kill "$grandchild" 2>/dev/null; done
      kill "$child" 2>/dev/null
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime HOME=$runtime
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
[ -s "$runtime/display" ] || skip "the virtual X server did not start"
export DISPLAY=":$(head -n1 "$runtime/display")"

dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$runtime/bus" >/dev/null 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$runtime/bus" ] && break; sleep 0.1; done
[ -s "$runtime/bus" ] || skip "a private D-Bus session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$runtime/bus")
# The AT-SPI bus starts on demand; ask for its address once, as Qt will.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >"$runtime/a11y-bus" 2>&1 || skip "the AT-SPI bus did not start: $(tail -n1 "$runtime/a11y-bus")"

# What a screen reader sets on the AT-SPI bus as it starts (and clears as it
# ends).
screen_reader() {
  for property in ScreenReaderEnabled IsEnabled; do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
      string:org.a11y.Status "string:$property" "variant:boolean:$1" >/dev/null || exit 1
  done
}

start=${BRACKWOOD_A11Y_START:-early}
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON NO_AT_BRIDGE QT_ACCESSIBILITY
if [ "$start" = late ]; then screen_reader false; else screen_reader true; fi
QT_QPA_PLATFORM=xcb "$program" &
started=($! "${started[@]}")
if [ "$start" = late ]; then
  # The window is up, with no screen reader yet.
  for _ in $(seq 100); do
    xdotool search --name '^Calculator: Real Estate' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  kill -0 "${started[0]}" 2>/dev/null || { echo "FAIL: the program ended"; exit 1; }
  echo "The window runs; the screen reader starts now."
  screen_reader true
  # A screen reader that finds no application within 10 s finds none.
  export BRACKWOOD_A11Y_TIMEOUT=10
fi
"$cells" >"$runtime/cells" || exit 1
"$python" "$here/a11y_tree.py" "$runtime/cells" ${listing:+"$listing"}
