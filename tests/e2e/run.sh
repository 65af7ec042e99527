#!/usr/bin/env bash
# Starts the built reader under a virtual X server with a fresh configuration
# folder and drives it with real key presses, taking a picture of each step.
# Usage: run.sh QBXREAD SCREENSHOT_TOOL SAMPLE.qbx LOCALE SHOT_FOLDER
set -euo pipefail
reader=$1 camera=$2 sample=$3 locale=$4 shots=$5

fail() {
  echo "FAIL ($locale): $*" >&2
  "$camera" "$shots/failure.png" || true
  exit 1
}
step() { echo "-- $*"; }

source "$(dirname "$0")/desktop.sh"
start_scratch_run
start_x_server 90 140 "$home/xvfb.log"
start_window_manager

use_scratch_home "$locale"
mkdir -p "$shots"
config="$XDG_CONFIG_HOME/quirebox"

# A picture of the active window, or of the whole screen when none is active.
shot() { "$camera" "$shots/$1.png" $(xdotool getactivewindow 2>/dev/null || true); }
windows() { managed_windows "$app"; }
# Waits until the program shows N visible windows.
wait_windows() {
  for _ in $(seq 100); do
    [ "$(windows | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "expected $1 windows, saw $(windows | wc -l) while $2"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

cp "$sample" "$home/sample.qbx"
# The library's one folder, with a copy of the sample in a folder inside it.
mkdir -p "$config" "$home/library/poems"
cp "$sample" "$home/library/poems/copy.qbx"
printf '[Library]\r\nFolder0=%s/library\r\n' "$home" >"$config/qbx.ini"
step "the sample opens from the command line"
"$reader" "$home/sample.qbx" >"$home/reader.log" 2>&1 &
app=$!
# The splash comes and goes first, and the main window's native window may be
# made again while it sets up: it counts once it carries the document's name
# and has kept its id for a second.
main_window() { xdotool search --onlyvisible --pid "$app" --name "sample\.qbx" 2>/dev/null | head -1 || true; }
main="" stable=0
for _ in $(seq 300); do
  now=$(main_window)
  if [ -n "$now" ] && [ "$now" = "$main" ]; then stable=$((stable + 1)); else stable=0; fi
  main=$now
  [ "$stable" -ge 10 ] && break
  sleep 0.1
done
[ "$stable" -ge 10 ] || fail "no main window with the document's name"
wait_windows 1 "waiting for the splash to close"
# Qt may give the main window a new native window (after a modal window, for
# one), so it is looked up by its name each time.
activate_main() {
  main=$(main_window)
  [ -n "$main" ] || fail "the main window is gone"
  xdotool windowactivate --sync "$main"
  sleep 0.3
}
activate_main
# The title the window manager shows, exactly as the program's caption.
wm_title() { xprop -id "$1" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }
case "$locale" in
  zh_CN*) program="Quirebox 阅读器" ;;
  *) program="Quirebox Viewer" ;;
esac
title=$(wm_title "$main")
[ "$title" = "$program - $home/sample.qbx" ] || fail "the window title is '$title'"
shot 1-main-window

step "a right-click on the menu bar and on the toolbar row shows the toolbar menu, each time"
all_windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
before=$(all_windows)
for place in "600 8" "600 40" "600 8" "600 40"; do
  xdotool mousemove --window "$main" $place click 3
  sleep 0.5
  kill -0 "$app" 2>/dev/null || fail "the program ended after a right-click at $place"
  [ "$(all_windows)" -gt "$before" ] || fail "no menu after a right-click at $place"
  key Escape
done
shot 1-after-context-menus
activate_main

step "a click in the tree and arrow keys open an article"
xdotool mousemove --window "$main" 60 200 click 1
sleep 0.3
for k in Home Down Right Down; do key "$k"; done  # "Reading notes", opened, its first article
shot 2-article

step "F9 shows read-book mode, its Close button (Alt+C) returns"
key F9
wait_windows 2 "entering read-book mode"
# The pointer near the right edge (not on the scroll bar) pauses the scrolling;
# it reaches the read-book window through the windows of the text column.
xdotool mousemove 1240 400
sleep 0.3
key Prior  # back to the first line, just below the control bar
shot 3-read-book
sleep 0.5
shot 3-read-book-paused
cmp -s "$shots/3-read-book.png" "$shots/3-read-book-paused.png" || fail "the text moved while the pointer was at the right edge"
xdotool mousemove 600 700  # back to the left, low down: it scrolls again, fast
sleep 0.5
shot 3-read-book-moving
cmp -s "$shots/3-read-book.png" "$shots/3-read-book-moving.png" && fail "the text stayed still after the pointer came back"
key alt+c
wait_windows 1 "leaving read-book mode"

step "Ctrl+F opens the find dialog, Escape closes it"
activate_main
key ctrl+f
wait_windows 2 "opening the find dialog"
xdotool type --delay 50 "moon"
key Return
shot 4-find
key Escape
wait_windows 1 "closing the find dialog"

step "a web page article shows in the web view"
activate_main
# Find left the focus in the article it searched: Ctrl+Shift+F goes to the
# tree's filter box and Escape from there back to the tree.
key ctrl+shift+f
key Escape
for k in Down Down; do key "$k"; done
sleep 2
shot 5-web-page

step "a protected article asks for its password and opens"
key Down
wait_windows 2 "asking for the password"
xdotool type --delay 50 "quire"
key Return
wait_windows 1 "after the password"
sleep 0.5
shot 6-protected-article

step "a long formatted article: headings, colour, a list, a table and a picture"
for k in Down Right Down; do key "$k"; done  # the "长文" folder, opened, its first article
sleep 0.5
shot 6-formatted-article

step "the search page finds a full-text hit"
activate_main
key ctrl+Tab  # from the tree to the search page
# The search page keeps the design's fixed places: the search box, then the mode track bar below it.
xdotool mousemove --window "$main" 120 122 click 1
key End  # full-text search
xdotool mousemove --window "$main" 60 97 click 1
xdotool type --delay 50 "moon"
key Return
sleep 1
# A click on the list's empty part gives it the focus in either language's layout;
# Home then makes the first hit current, which opens it as a click on it would.
xdotool mousemove --window "$main" 60 300 click 1
sleep 0.3
shot 7-search-hits
key Home
sleep 0.5
shot 7-search-results
cmp -s "$shots/7-search-hits.png" "$shots/7-search-results.png" && fail "the first hit did not open"
results=$(windows | wc -l)
[ "$results" -eq 1 ] || fail "the search left a window open"

step "the library page indexes its folder (Alt+I) and a hit opens at its article"
activate_main
# The opened hit took the focus to its article: a click on the hit list's
# empty part brings it back to the search page.
xdotool mousemove --window "$main" 60 300 click 1
sleep 0.3
key ctrl+Tab  # from the search page to the library page
key alt+i
for _ in $(seq 100); do
  [ -f "$home/.cache/quirebox/library.sqlite" ] && [ "$(windows | wc -l)" -eq 1 ] && break
  sleep 0.1
done
sleep 1.5  # one document: long done, the progress window gone
[ "$(stat -c %a "$home/.cache/quirebox/library.sqlite")" = 600 ] || fail "the library index is not private"
xdotool mousemove --window "$main" 60 97 click 1
xdotool type --delay 50 "moon"
sleep 1
shot 8-library-hits
xdotool mousemove --window "$main" 60 130 click 1
sleep 1
shot 8-library-opened
cmp -s "$shots/8-library-hits.png" "$shots/8-library-opened.png" && fail "the library hit did not open"
xdotool search --onlyvisible --pid "$app" --name "copy\.qbx" >/dev/null 2>&1 || fail "the hit's document did not open"
main_window() { xdotool search --onlyvisible --pid "$app" --name "copy\.qbx" 2>/dev/null | head -1 || true; }

step "Alt+N opens the options, Escape cancels them"
activate_main
key alt+n
wait_windows 2 "opening the options"
shot 9-options
key Escape
wait_windows 1 "closing the options"

step "Ctrl+O opens another document through the file dialog"
cp "$sample" "$home/second.qbx"
activate_main
key ctrl+o
wait_windows 2 "opening the file dialog"
sleep 0.5
xdotool type --delay 20 "$home/second.qbx"
shot 10-file-dialog
key Return
wait_windows 1 "closing the file dialog"
# From here on the main window carries the second document's name.
main_window() { xdotool search --onlyvisible --pid "$app" --name "second\.qbx" 2>/dev/null | head -1 || true; }
for _ in $(seq 50); do
  [ -n "$(main_window)" ] && break
  sleep 0.1
done
[ -n "$(main_window)" ] || fail "the second document did not open"

step "a toolbar dragged out by its handle follows the pointer and stays where it is let go"
activate_main
position() { xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'; }
read -r mx my <<<"$(position "$main")"
# The toolbars in their design places (the control bar menu's Reset, R in
# both languages), then the third toolbar's handle pressed and dragged down
# and to the right in steps.
drag_toolbar_out() {
  xdotool mousemove --window "$main" 600 40 click 3
  sleep 0.5
  key r
  sleep 0.5
  xdotool mousemove --window "$main" 341 35
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3  # the press is seen before the drag starts, also on a busy machine
  for p in "350 45" "360 60" "400 120" "440 180" "470 230"; do
    xdotool mousemove --window "$main" $p
    sleep 0.2
  done
  xdotool mouseup 1
}
drag_toolbar_out
# A synthetic drag is now and then lost on a loaded machine (the toolbar left
# the row but no window came): seen only in full test runs, never alone. The
# picture is kept, and the drag tried once more from the design places.
for _ in $(seq 30); do [ "$(windows | wc -l)" -eq 2 ] && break; sleep 0.1; done
if [ "$(windows | wc -l)" -ne 2 ]; then
  shot 11-lost-drag
  echo "note: the first drag was lost; once more"
  activate_main
  drag_toolbar_out
fi
wait_windows 2 "letting the toolbar go outside its row"
toolbar=$(windows | grep -v "^$main\$" | head -1)
read -r tx ty <<<"$(position "$toolbar")"
dx=$((tx - mx - 470)) dy=$((ty - my - 230))
[ "${dx#-}" -lt 120 ] && [ "${dy#-}" -lt 120 ] || fail "the toolbar is at $tx,$ty, far from where it was let go"
shot 11-floating-toolbar
# A press and drag anywhere else leaves it where it is.
xdotool mousemove --window "$main" 500 300 mousedown 1
for p in "450 280" "350 250"; do
  xdotool mousemove --window "$main" $p
  sleep 0.2
done
xdotool mouseup 1
sleep 0.5
[ "$(position "$toolbar")" = "$tx $ty" ] || fail "a drag elsewhere moved the toolbar to $(position "$toolbar")"

step "Alt+F4 closes the program and its settings are kept"
activate_main
key alt+F4
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Alt+F4 did not close the program"
wait "$app" || fail "the program ended with status $?"
app=""
ini="$config/qbx.ini"
[ -f "$ini" ] || fail "no $ini"
grep -q "NearFile=$home/second.qbx" "$ini" || fail "qbx.ini lacks NearFile: $(cat "$ini")"
grep -q "^Width=" "$ini" && grep -q "^Left=" "$ini" || fail "qbx.ini lacks the window placement"
[ ! -e "$config/qbxeng.ini" ] || fail "the English language file was left behind"
echo "passed ($locale); pictures in $shots"
