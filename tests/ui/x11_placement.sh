#!/usr/bin/env bash
# Where the calculator's window lands on a small X11 screen with a panel: for
# each screen size, starts a virtual X server, the openbox window manager and
# a panel (a small window that reserves a strip at the bottom of the screen
# with _NET_WM_STRUT_PARTIAL, as a desktop's panel does), then the program on
# the xcb platform, and checks that the window manager draws the window's
# title bar and that the window's frame, title bar included, lies inside the
# work area (_NET_WORKAREA) the window manager announces.
# Stops everything it started. Exits 77 (skipped) only where the X server or
# the window manager can't be had.
#   tests/ui/x11_placement.sh PROGRAM
# Needs xvfb, openbox, x11-utils (xprop, xwininfo, xmessage) and xdotool.
set -uo pipefail

[ $# -eq 1 ] || { echo "usage: tests/ui/x11_placement.sh PROGRAM" >&2; exit 2; }
program=$1
panel_height=44

skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvfb openbox xprop xwininfo xmessage xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

runtime=$(mktemp -d "${TMPDIR:-/tmp}/brackwood-x11.XXXXXX")
chmod 700 "$runtime"
started=()
stop_all() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  started=()
}
trap 'stop_all; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime HOME=$runtime
unset WAYLAND_DISPLAY

# Waits up to 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Whether a window has a property (xprop says "not found" with status 0).
has_property() { local value; value=$(xprop -id "$1" "$2" 2>/dev/null) && [ -n "$value" ] && ! grep -q 'not found' <<<"$value"; }

# The four numbers of _NET_WORKAREA (x, y, width, height).
work_area() { xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ',' | cut -d' ' -f1-4; }

failures=0
check_screen() {
  local size=$1
  local width=${size%x*} height=${size#*x}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
  started+=($!)
  wait_for test -s "$runtime/display" || skip "the virtual X server did not start"
  export DISPLAY=":$(head -n1 "$runtime/display")"
  : >"$runtime/display"

  xmessage -name brackwood-panel -geometry "${width}x${panel_height}+0+$((height - panel_height))" panel &
  started+=($!)
  local panel=
  wait_for xdotool search --classname brackwood-panel || skip "the panel window did not open"
  # The window manager starts after the panel and takes in the windows that
  # are there: a window mapped while it starts could be missed.
  openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
  started+=($!)
  wait_for xprop -root _NET_SUPPORTING_WM_CHECK || skip "openbox did not start: $(tail -n1 "$runtime/openbox.log")"

  # The window manager reads the strut of a window it manages: the strut is
  # set until the work area shows it.
  local expected="0 0 $width $((height - panel_height))"
  for _ in $(seq 100); do
    for panel in $(xdotool search --classname brackwood-panel); do
      xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
        "0, 0, 0, $panel_height, 0, 0, 0, 0, 0, 0, 0, $((width - 1))"
    done
    [ "$(work_area)" = "$expected" ] && break
    sleep 0.1
  done
  [ "$(work_area)" = "$expected" ] || skip "openbox did not reserve the panel's strip: $(work_area)"

  QT_QPA_PLATFORM=xcb "$program" &
  started+=($!)
  local window=
  wait_for xdotool search --name '^Calculator: Real Estate' || { echo "FAIL ($size): the window did not open"; failures=$((failures + 1)); stop_all; return; }
  window=$(xdotool search --name '^Calculator: Real Estate' | head -n1)
  wait_for has_property "$window" _NET_FRAME_EXTENTS
  sleep 1  # the window is placed again once its frame is known

  local left right top bottom x y w h
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$window" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$window" | sed -n 's/.*Height: *//p')
  local frame_left=$((x - left)) frame_top=$((y - top))
  local frame_right=$((x + w + right)) frame_bottom=$((y + h + bottom))
  local area_x area_y area_w area_h
  read -r area_x area_y area_w area_h <<<"$(work_area)"
  local frame="frame ${frame_left},${frame_top} to ${frame_right},${frame_bottom}"
  local area="work area ${area_x},${area_y} to $((area_x + area_w)),$((area_y + area_h))"
  # The window manager draws the title bar (the program draws none of its
  # own on X11): the frame has a top.
  if [ "$top" -le 0 ]; then
    echo "FAIL ($size): the window manager drew no title bar (_NET_FRAME_EXTENTS top $top)"
    failures=$((failures + 1))
  fi
  if [ "$frame_left" -ge "$area_x" ] && [ "$frame_top" -ge "$area_y" ] &&
     [ "$frame_right" -le $((area_x + area_w)) ] && [ "$frame_bottom" -le $((area_y + area_h)) ]; then
    echo "PASS ($size, ${panel_height} px panel): $frame inside the $area"
  else
    echo "FAIL ($size, ${panel_height} px panel): $frame, not inside the $area"
    failures=$((failures + 1))
  fi
  stop_all
}

check_screen 1024x600
check_screen 1280x720
[ "$failures" -eq 0 ]
