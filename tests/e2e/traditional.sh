#!/usr/bin/env bash
# The real program started under a Taiwan locale with a fresh configuration
# folder: its window comes up in traditional Chinese, titled as the carried
# traditional table says.
# Usage: traditional.sh QBXREAD
set -euo pipefail
reader=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/desktop.sh"
start_scratch_run
start_x_server 170 189 "$home/xvfb.log"
start_window_manager

use_scratch_home C.UTF-8
# The program reads the locale's name from the environment: the locale need not be installed.
LANG=${QBX_LOCALE:-zh_TW.UTF-8} LC_ALL=${QBX_LOCALE:-zh_TW.UTF-8} "$reader" >"$home/reader.log" 2>&1 &
app=$!
# The names of the program's visible windows, one per line (xdotool's own
# name match does not compare multibyte text reliably). A listing taken while
# the program makes or drops a window of its own can come back short (xdotool
# stops at the first window that vanished under it), so the title counts as
# seen the first time a listing holds it, and is not asked for again.
names() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do xdotool getwindowname "$w" 2>/dev/null || true; done
}
wanted="Quirebox 閱讀器"
seen=""
for _ in $(seq 150); do
  listed=$(names)
  grep -qxF "$wanted" <<<"$listed" && { seen=1; break; }
  sleep 0.1
done
[ -n "$seen" ] || fail "no window titled \"$wanted\" (windows: $(paste -sd, <<<"$listed"))"
echo "ok: the window starts in traditional Chinese"
