#!/usr/bin/env bash
# A restless user: starts the reader on the sample under a virtual X server and
# for SECONDS drives it with random keys (shortcuts and Escape among them),
# left and right clicks, wheel turns and drags over whatever window, dialog or
# menu is open. A normal exit (the monkey chose Exit) starts it again; a crash,
# an abort or a hang (no answer to a _NET_WM_PING for 10 s) fails the run.
# Usage: monkey.sh QBXREAD PING_TOOL SAMPLE.qbx SECONDS [SEED]
# The seed is printed at the start; give it again to replay a run.
set -euo pipefail
reader=$(realpath "$1") ping_tool=$(realpath "$2") sample=$3 duration=$4
seed=${5:-${MONKEY_SEED:-$(date +%s)}}
echo "monkey seed: $seed (replay: $0 $reader $ping_tool $sample $duration $seed)"
RANDOM=$seed

home=$(mktemp -d)
chmod 755 "$home"
app="" xvfb="" wm=""
cleanup() {
  if [ -n "$app" ]; then
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  # A book the monkey built and ran lives in the scratch folder.
  pkill -9 -f "$home" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
fail() {
  echo "FAIL (seed $seed): $*" >&2
  echo "-- the last actions:" >&2
  tail -15 "$home/actions.log" >&2 2>/dev/null || true
  echo "-- the reader's output:" >&2
  grep -v "^  \*\|^$\|GL \|Surface\|QSG\|Using\|Init Param\|webenginecontext\|Sandboxing" "$home/reader.log" 2>/dev/null |
    tail -20 >&2 || true
  exit 1
}
# Where a hung program waits: its main thread's stack.
stack_of() {
  command -v gdb >/dev/null || return 0
  gdb -p "$1" -batch -ex "bt 30" 2>/dev/null | grep "^#" >&2 || true
}

source "$(dirname "$0")/desktop.sh"
start_x_server 141 190 /dev/null
# A window manager that focuses, moves and closes windows, without a desktop
# menu whose Exit the monkey could choose.
cat >"$home/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <mouse>
    <context name="Frame"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar"><mousebind button="Left" action="Drag"><action name="Move"/></mousebind></context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
  </mouse>
</openbox_config>
XML
openbox --sm-disable --config-file "$home/rc.xml" >/dev/null 2>&1 &
wm=$!
disown "$wm"
sleep 1

# The program runs as an unprivileged user in a scratch home, with the
# browser and file openers replaced by stubs, so nothing it saves, exports or
# builds lands outside the scratch folder.
mkdir -p "$home/bin" "$home/.config" "$home/.local/share" "$home/run" "$home/tmp"
for opener in xdg-open gio kde-open kde-open5 gnome-open x-www-browser sensible-browser www-browser firefox chromium; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/opened.log"\n' "$opener" "$home" >"$home/bin/$opener"
  chmod 755 "$home/bin/$opener"
done
cp "$sample" "$home/sample.qbx"
chmod 700 "$home/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# Sanitizer builds: Chromium's and Qt's own leaks are not ours.
asan=${ASAN_OPTIONS:-}
[ -n "$asan" ] && asan="$asan:detect_leaks=0" || asan="detect_leaks=0"

start_reader() {
  (cd "$home" && exec "${as_user[@]}" env -i DISPLAY="$DISPLAY" HOME="$home" PATH="$home/bin:/usr/bin:/bin" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    TMPDIR="$home/tmp" LANG="${MONKEY_LOCALE:-zh_CN.UTF-8}" QT_QPA_PLATFORM=xcb \
    QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" ASAN_OPTIONS="$asan" \
    "$reader" "$home/sample.qbx" >>"$home/reader.log" 2>&1) &
  app=$!
  # Starting is not a hang: the splash holds the program for its second and
  # the main window takes its time; the monkey waits for the document's window.
  for _ in $(seq 600); do
    xdotool search --onlyvisible --pid "$app" --name "sample\.qbx" >/dev/null 2>&1 && break
    kill -0 "$app" 2>/dev/null || fail "the reader ended while starting"
    sleep 0.1
  done
  sleep 1.5
  last_ping=$SECONDS
}
# The subshell execs the program: its pid is the program's.
program_windows() { managed_windows "$app"; }

keys=(Return Escape Escape Tab shift+Tab Up Down Left Right Home End Prior Next space BackSpace Delete
  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 alt+F4 ctrl+o ctrl+f ctrl+c ctrl+a ctrl+y ctrl+Tab ctrl+1 ctrl+5 alt+1
  alt+5 alt+f alt+e alt+v alt+h alt+n alt+c alt+o alt+s ctrl+shift+i ctrl+shift+o Menu a m o q 1 2)
words=(moon 月 quire x abc 1)

random_point() {  # over the active window mostly, anywhere on the screen sometimes
  local geometry X=0 Y=0 WIDTH=1280 HEIGHT=800
  if [ $((RANDOM % 5)) -ne 0 ] && geometry=$(xdotool getactivewindow getwindowgeometry --shell 2>/dev/null); then
    eval "$geometry"
  fi
  [ "$WIDTH" -gt 0 ] && [ "$HEIGHT" -gt 0 ] || { WIDTH=1280 HEIGHT=800 X=0 Y=0; }
  echo "$((X + RANDOM % WIDTH)) $((Y + RANDOM % HEIGHT))"
}

act() {
  local r=$((RANDOM % 100)) x y key
  if [ $r -lt 40 ]; then
    key=${keys[RANDOM % ${#keys[@]}]}
    echo "key $key" >>"$home/actions.log"
    xdotool key --clearmodifiers "$key"
  elif [ $r -lt 60 ]; then
    read -r x y < <(random_point)
    echo "click $x $y" >>"$home/actions.log"
    xdotool mousemove "$x" "$y" click 1
  elif [ $r -lt 70 ]; then
    read -r x y < <(random_point)
    echo "right-click $x $y" >>"$home/actions.log"
    xdotool mousemove "$x" "$y" click 3
  elif [ $r -lt 78 ]; then
    read -r x y < <(random_point)
    echo "wheel $x $y" >>"$home/actions.log"
    xdotool mousemove "$x" "$y" click --repeat $((1 + RANDOM % 4)) $((4 + RANDOM % 2))
  elif [ $r -lt 86 ]; then
    read -r x y < <(random_point)
    echo "drag from $x $y" >>"$home/actions.log"
    xdotool mousemove "$x" "$y" mousedown 1
    read -r x y < <(random_point)
    xdotool mousemove "$x" "$y" sleep 0.1 mouseup 1
  elif [ $r -lt 92 ]; then
    read -r x y < <(random_point)
    echo "double-click $x $y" >>"$home/actions.log"
    xdotool mousemove "$x" "$y" click --repeat 2 1
  else
    key=${words[RANDOM % ${#words[@]}]}
    echo "type $key" >>"$home/actions.log"
    xdotool type --delay 20 "$key"
  fi
}

actions=0 last_ping=$SECONDS
start_reader
starts=1
end=$((SECONDS + duration))
while [ $SECONDS -lt $end ]; do
  if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "the reader ended with status $status after $actions actions"
    echo "-- the reader exited normally after $actions actions; starting it again"
    echo "-- started again" >>"$home/actions.log"
    start_reader
    starts=$((starts + 1))
    continue
  fi
  act 2>/dev/null || true
  actions=$((actions + 1))
  sleep 0.0$((RANDOM % 10))
  if [ $((SECONDS - last_ping)) -ge 3 ]; then
    last_ping=$SECONDS
    window=$(program_windows | head -1 || true)
    if [ -n "$window" ] && kill -0 "$app" 2>/dev/null; then
      answer=0
      "$ping_tool" "$window" 10000 || answer=$?
      if [ "$answer" -eq 1 ] && kill -0 "$app" 2>/dev/null; then
        stack_of "$app"
        fail "the reader did not answer for 10 s (hang) after $actions actions"
      fi
    fi
  fi
done
kill -0 "$app" 2>/dev/null || { wait "$app" || fail "the reader ended with status $? at the end"; }
echo "passed: $actions actions in $duration s, $starts start(s), seed $seed"
