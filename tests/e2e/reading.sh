#!/usr/bin/env bash
# The reading place and the lasting bookmarks across a real restart: the
# sample opens, arrow keys go to its long article, the wheel scrolls it,
# Ctrl+D adds a bookmark with a note, the window closes; started again, the
# program is back at that article and scroll place (a second Ctrl+D names it
# and keeps its place), and both bookmarks are kept.
# Usage: reading.sh QBXREAD QBXTOOL SCREENSHOT_TOOL SAMPLE.qbx LOCALE SHOT_FOLDER
set -euo pipefail
reader=$1 tool=$2 camera=$3 sample=$4 locale=$5 shots=$6

fail() {
  echo "FAIL ($locale): $*" >&2
  "$camera" "$shots/failure.png" || true
  exit 1
}
step() { echo "-- $*"; }

source "$(dirname "$0")/desktop.sh"
start_scratch_run
start_x_server 200 240 "$home/xvfb.log"
start_window_manager

use_scratch_home "$locale"
mkdir -p "$shots"
cp "$sample" "$home/sample.qbx"

case "$locale" in
  zh_CN*) program="Quirebox 阅读器" bookmark="书签" ;;
  *) program="Quirebox Viewer" bookmark="Bookmark" ;;
esac
long_article="江上行记（长篇）"

key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
shot() { "$camera" "$shots/$1.png" $(xdotool getactivewindow 2>/dev/null || true); }

# The names of the program's visible windows, one per line (xdotool's own
# name match does not compare multibyte text reliably). A listing taken while
# the program makes or drops a window can come back short, so callers poll.
names() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
    xdotool getwindowname "$w" 2>/dev/null || true
  done
}
# Waits until no visible window of the program is named NAME.
wait_gone() {
  for _ in $(seq 100); do
    grep -qxF "$1" <<<"$(names)" || return 0
    sleep 0.1
  done
  fail "the window \"$1\" stayed"
}

# Starts the program on the sample and waits for its main window (named for
# the program and the document, with the same id for a second: the splash
# goes first and Qt may make the native window again while it sets up).
main=""
start_reader() {
  "$reader" "$home/sample.qbx" >>"$home/reader.log" 2>&1 &
  app=$!
  main=$(settled_window "$program - $home/sample.qbx")
  [ -n "$main" ] || fail "no main window titled \"$program - $home/sample.qbx\" (windows: $(names | paste -sd,))"
  xdotool windowsize --sync "$main" 900 560  # the README's pictures' size
  xdotool windowactivate --sync "$main"
  sleep 0.5
}
# Ctrl+D, and the bookmark dialog in the program's language; types NAME over
# the article's title when one is given and NOTE into the note; OK by Enter.
add_bookmark() {
  key ctrl+d
  local dialog
  dialog=$(window_named "$bookmark")
  [ -n "$dialog" ] || fail "Ctrl+D showed no \"$bookmark\" dialog (windows: $(names | paste -sd,))"
  if [ -n "$1" ]; then xdotool type --delay 30 "$1"; fi
  if [ -n "$2" ]; then
    key Tab
    xdotool type --delay 30 "$2"
    key shift+Tab
  fi
  shot "$3"
  key Return
  wait_gone "$bookmark"
}
# Closes the main window as the window manager's close does, and waits for
# the program to end.
quit_reader() {
  xdotool windowactivate --sync "$main" || true
  key alt+F4
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || { wait "$app" || true; app=""; return 0; }
    sleep 0.1
  done
  fail "the program did not end after Alt+F4"
}
# The stored bookmarks as qbxtool lists them: index, position and name, one
# per line (its JSON has an object a line, keys in a fixed order; the names
# used here hold no quote).
bookmarks() {
  "$tool" --json bookmarks "$home/sample.qbx" |
    sed -n 's/^{"index":\([0-9]*\),.*"name":"\([^"]*\)","position":\([0-9]*\),.*/\1\t\3\t\2/p'
}

step "the sample opens; arrow keys go to its long article and the wheel scrolls it"
start_reader
xdotool mousemove --window "$main" 60 200 click 1  # the tree
sleep 0.3
for k in Home Left End Up Right Down Down; do key "$k"; done  # the first folder closed; "长文", opened, its second article
sleep 0.5
geometry=$(xdotool getwindowgeometry --shell "$main")
width=$(sed -n 's/^WIDTH=//p' <<<"$geometry") height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
xdotool mousemove --window "$main" $((width * 3 / 4)) $((height / 2))
for _ in $(seq 8); do xdotool click 5; sleep 0.1; done
sleep 0.5
shot 1-scrolled

step "Ctrl+D adds a bookmark with a note"
add_bookmark "river trip" "read on from here" 2-bookmark-dialog
listed=$(bookmarks)
[ "$(wc -l <<<"$listed")" -eq 1 ] || fail "stored bookmarks: $listed"
IFS=$'\t' read -r index position name <<<"$listed"
[ "$index" = 14 ] && [ "$name" = "river trip" ] || fail "the bookmark is \"$listed\", not river trip at article 14"
[ "$position" -gt 0 ] || fail "the bookmark keeps no scroll place: $listed"
quit_reader

step "started again: the same article at the same place, the bookmark kept"
start_reader
add_bookmark "" "" 3-after-restart
listed=$(bookmarks)
[ "$(wc -l <<<"$listed")" -eq 2 ] || fail "stored bookmarks after the restart: $listed"
second=$(sed -n 2p <<<"$listed")
[ "$second" = "$(printf '14\t%s\t%s' "$position" "$long_article")" ] ||
  fail "after the restart the window was at \"$second\", not article 14 at $position"
key ctrl+shift+f  # the tree's filter box, and Escape from there to the tree
key Escape
key ctrl+Tab  # the search page
key ctrl+Tab  # the library page
key ctrl+Tab  # the bookmarks page
sleep 0.5
shot 4-bookmarks-page

step "Ctrl+Shift+F filters the tree; a traditional character finds its simplified title"
key ctrl+shift+f
xdotool type --delay 100 "記"
sleep 1
shot 5-tree-filter
cmp -s "$shots/4-bookmarks-page.png" "$shots/5-tree-filter.png" && fail "Ctrl+Shift+F showed no filter"
key Escape
quit_reader
echo "ok ($locale): back at the article and its place after a restart; bookmarks kept"
