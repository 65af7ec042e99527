# Shared by the end-to-end scripts (source it; the caller defines fail):
# a virtual X server on a free display, and the windows a program shows.

# Starts Xvfb on the first free display from FIRST to LAST, logging to LOG;
# sets DISPLAY and xvfb (its pid). A display in use holds its lock file; one
# whose server quits at once (taken after all) is passed over. -noreset keeps
# the server from resetting when the probe below disconnects, which made a
# second probe fail now and then.
start_x_server() {
  local first=$1 last=$2 log=$3 n
  for n in $(seq "$first" "$last"); do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >"$log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      xdotool getmouselocation >/dev/null 2>&1 && return 0
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb" 2>/dev/null || true
    xvfb=""
  done
  fail "the X server did not start"
}

# The top-level windows of process PID that the window manager manages (they
# have WM_STATE), one id per line; windows inside them are not counted.
managed_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q "window state" && echo "$w"
  done
  return 0
}

# A scratch home for a run ($home) and, at its exit, the end of what it
# started: the program ($app), the window manager ($wm) and the X server ($xvfb).
start_scratch_run() {
  home=$(mktemp -d)
  app="" xvfb="" wm=""
  trap end_scratch_run EXIT
}
end_scratch_run() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$home"
}

# A window manager, as on a desktop: it activates the window that gets the
# focus, which Qt needs before its shortcuts work.
start_window_manager() {
  openbox --sm-disable >"$home/wm.log" 2>&1 &
  wm=$!
  sleep 1
}

# The program's surroundings in the scratch home: its own configuration,
# data and runtime folders, the locale LOCALE, and the X server started above.
use_scratch_home() {
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_RUNTIME_DIR="$home/run" LANG="$1" LC_ALL="$1" LANGUAGE="" QT_QPA_PLATFORM=xcb
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# The id of the visible window of the program ($app) named exactly NAME, polled for up to
# 15 seconds; empty when none came.
window_named() {
  local w
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null || true)" = "$1" ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 0
}

# The id of the window named NAME once it has kept that id for a second (the
# splash goes first, and Qt may make the native window again while it sets
# up), polled for up to 30 seconds; empty when it never settled.
settled_window() {
  local now="" last="" stable=0
  for _ in $(seq 300); do
    now=$(window_named "$1")
    if [ -n "$now" ] && [ "$now" = "$last" ]; then stable=$((stable + 1)); else stable=0; fi
    last=$now
    [ "$stable" -ge 10 ] && { echo "$now"; return 0; }
    sleep 0.1
  done
  return 0
}
