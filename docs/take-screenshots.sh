#!/bin/bash
# Takes the pictures of docs/ the way a user sees the program: starts it on a display of its own
# under a small window manager, presses F1, opens the about box from the "?" menu, and cuts each
# window out of the screen. Needs xvfb, twm, xfonts-base, xdotool, x11-utils and imagemagick.
# Usage: docs/take-screenshots.sh [OUTDIR] [FILE]   (from the top folder, after a build)
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 900x700x24" "$0" "$@"
fi
out=${1:-docs}; file=${2:-examples/demo.cpp}
program=build/default/src/brevoli
rc=$(mktemp)
printf 'RandomPlacement\nUsePPosition "on"\nNoGrabServer\n' >"$rc"
twm -f "$rc" >/dev/null 2>&1 &
wm=$!
sleep 1
"$program" "$file" &
pid=$!
sleep 2
# Cuts a window out of the screen: window id, output file, and the height kept above the window
# (its title bar; the dialogs are shown without one here).
shot() {
  local info=$(xwininfo -id $1)
  local X=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
  local Y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
  local W=$(echo "$info" | awk '/Width:/ {print $2}')
  local H=$(echo "$info" | awk '/Height:/ {print $2}')
  local T=${3:-26}
  import -window root -crop $((W+4))x$((H+T+2))+$((X-2))+$((Y-T)) +repage "$2"
}
wid=$(timeout 5 xdotool search --name " - Brevoli" | head -1)
xdotool windowmove $wid 40 40; sleep 1
xdotool mousemove 250 360
shot $wid "$out/main-window.png"
xdotool key --window $wid F1; sleep 1
hid=$(timeout 5 xdotool search --name "Aide sur Brevoli" | head -1)
shot $hid "$out/help.png" 2
xdotool key Escape; sleep 1
xdotool mousemove --window $wid 199 8 click 1; sleep 1; xdotool key p; sleep 1
aid=$(timeout 5 xdotool search --name "propos de Brevoli" | head -1)
shot $aid "$out/about.png" 2
xdotool key Return; sleep 0.5
kill $pid $wm
rm -f "$rc"
