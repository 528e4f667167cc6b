#!/usr/bin/env bash
# Takes the README's screenshot in a real X server: starts Xvfb (unless
# DISPLAY is set), starts the calculator on the xcb platform, types the
# traced example key by key into the real window, and saves the window.
#   tests/ui/screenshot.sh BUILD_DIR OUTPUT.png [PROGRAM]
# PROGRAM is the calculator by default; BUILD_DIR/tests/dark_brackwood gives
# the dark screenshot. Needs xvfb, xdotool and imagemagick.
set -euo pipefail

build=${1:?build directory}
output=${2:?output file}
program_file=${3:-$build/src/ui/brackwood}
cd "$(dirname "$0")/../.."

started_xvfb=
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:99
  Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  started_xvfb=$!
  sleep 1
fi
QT_QPA_PLATFORM=xcb "$program_file" &
program=$!
cleanup() {
  kill "$program" 2>/dev/null || true
  [ -z "$started_xvfb" ] || kill "$started_xvfb" 2>/dev/null || true
}
trap cleanup EXIT

window=
for _ in $(seq 50); do
  window=$(xdotool search --name '^Calculator: Real Estate' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the window did not open" >&2; exit 1; }
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
menu=$((HEIGHT - 645))   # the client area, 909 x 645, sits under the menu bar

# Window positions of the cells (client coordinates of the layout).
declare -A at=([Edit3]="154 42" [Edit5]="226 42" [Edit2]="634 42" [Edit10]="178 250"
               [Edit61]="450 450" [Edit64]="722 282" [Edit65]="722 314" [Edit66]="722 346"
               [Edit1]="98 42")
type_into() {
  read -r cx cy <<<"${at[$1]}"
  xdotool mousemove $((X + cx + 10)) $((Y + menu + cy + 10)) click 1
  sleep 0.1
  xdotool type --delay 60 "$2"
  sleep 0.2
}
type_into Edit3 50
type_into Edit5 1000
type_into Edit2 5
type_into Edit10 100
type_into Edit61 8
type_into Edit64 100000
type_into Edit65 10
type_into Edit66 240
type_into Edit1 4
xdotool mousemove $((X + WIDTH + 50)) $((Y + 10))
sleep 0.5
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output"
