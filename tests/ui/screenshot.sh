#!/usr/bin/env bash
# Checks that scripts/screenshot types the worked example into the right
# cells under a window manager, whose frame moves the window's client area
# away from where the frame starts: starts a virtual X server and openbox,
# runs the script on a window that writes its cells' texts when it ends
# (screenshot_cells), and compares them with the keys the script means to
# type. The picture itself is not compared: the script's `import` is a
# stand-in here, so the test needs no imagemagick. Stops everything it
# started. Exits 77 (skipped) only where the X server or the window manager
# can't be had.
#   tests/ui/screenshot.sh BUILD_DIR SCREENSHOT_CELLS
# Needs xvfb, openbox, x11-utils (xprop) and xdotool.
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: tests/ui/screenshot.sh BUILD_DIR SCREENSHOT_CELLS" >&2; exit 2; }
build=$1
cells_program=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

runtime=$(mktemp -d "${TMPDIR:-/tmp}/brackwood-screenshot.XXXXXX")
chmod 700 "$runtime"
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime HOME=$runtime NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY

wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
started+=($!)
wait_for test -s "$runtime/display" || skip "the virtual X server did not start"
export DISPLAY=":$(head -n1 "$runtime/display")"
openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
started+=($!)
wait_for xprop -root _NET_SUPPORTING_WM_CHECK || skip "openbox did not start: $(tail -n1 "$runtime/openbox.log")"
# A window mapped while openbox still starts can be missed, and then stays
# unmapped: openbox has set up the screen once it gives the work area.
wait_for sh -c 'xprop -root _NET_WORKAREA | grep -q =' || skip "openbox gave no work area"

# The stand-in for imagemagick's import writes its arguments.
mkdir "$runtime/bin"
printf '#!/bin/sh\nfor last; do :; done\necho "import $*" >"$last"\n' >"$runtime/bin/import"
chmod +x "$runtime/bin/import"

export BRACKWOOD_CELLS=$runtime/cells
PATH=$runtime/bin:$PATH "$here/../../scripts/screenshot" "$build" "$runtime/shot.png" "$cells_program" ||
  { echo "FAIL: scripts/screenshot failed"; exit 1; }
wait_for test -s "$BRACKWOOD_CELLS" || { echo "FAIL: the window wrote no cells"; exit 1; }

failures=0
for expected in Edit3=50 Edit5=1000 Edit2=5 Edit10=100 Edit61=8 Edit64=100000 Edit65=10 Edit66=240 Edit1=4; do
  if ! grep -qx "$expected" "$BRACKWOOD_CELLS"; then
    echo "FAIL: ${expected%%=*} holds '$(sed -n "s/^${expected%%=*}=//p" "$BRACKWOOD_CELLS")', not ${expected#*=}"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -eq 0 ]; then
  echo "PASS: under openbox the worked example went into its nine cells"
else
  echo "The cells written:"
  cat "$BRACKWOOD_CELLS"
fi
[ "$failures" -eq 0 ]
