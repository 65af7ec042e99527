#!/usr/bin/env bash
# The real program under a virtual X server with a window manager, started
# with "[QbxForm] State=1" in its settings: its window must come up minimised
# (a window manager ignores a request to minimise a window it does not show yet).
# Usage: minimised.sh QBXREAD
set -euo pipefail
reader=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/desktop.sh"
start_scratch_run
start_x_server 150 169 "$home/xvfb.log"
start_window_manager

use_scratch_home C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/quirebox"
printf '[QbxForm]\nState=1\n' >"$XDG_CONFIG_HOME/quirebox/qbx.ini"
"$reader" >"$home/reader.log" 2>&1 &
app=$!
# The window states of the program's managed windows, one per line.
states() {
  local w
  for w in $(xdotool search --pid "$app" 2>/dev/null || true); do
    xprop -id "$w" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p' || true
  done
}
# The splash goes after a second; then only the main window is left.
now=""
for _ in $(seq 100); do
  sleep 0.1
  now=$(states | sort -u | tr '\n' ' ')
  [ "$now" = "Iconic " ] && break
done
[ "$now" = "Iconic " ] || fail "the window is not minimised (window states: $now)"
echo "ok: the window starts minimised"
