#!/usr/bin/env bash
# The real program stopped by SIGTERM (as a session ends) while File ›
# Convert Document writes a PDF: it ends by that signal and leaves nothing
# beside the target, where the book's private folder was.
# Usage: stopped.sh QBXREAD LONG_DOCUMENT_MAKER
set -euo pipefail
reader=$1 maker=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/desktop.sh"
start_scratch_run
start_x_server 170 189 "$home/xvfb.log"
start_window_manager
use_scratch_home C.UTF-8

"$maker" "$home/long.qbx" 2000
mkdir "$home/out"
"$reader" "$home/long.qbx" >"$home/reader.log" 2>&1 &
app=$!
window=$(settled_window "Quirebox Viewer - $home/long.qbx")
[ -n "$window" ] || fail "the window did not show"
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key v  # Con&vert Document...
dialog=$(window_named "Convert Document")
[ -n "$dialog" ] || fail "the file dialog did not show"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 10 "$home/out/book.pdf"
xdotool key Return

partial=""
for _ in $(seq 200); do
  sleep 0.1
  partial=$(ls -A "$home/out" | grep '\.partial$' || true)
  [ -n "$partial" ] && break
done
[ -n "$partial" ] || fail "no conversion started (in $home/out: $(ls -A "$home/out"))"
sleep 1  # well into the book
[ -d "$home/out/$partial" ] || fail "the conversion ended before it was stopped"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 143 ] || fail "the program did not end by SIGTERM (status $status)"
left=$(ls -A "$home/out")
[ -z "$left" ] || fail "left behind: $left"
echo "ok: stopped mid-conversion, nothing left"
