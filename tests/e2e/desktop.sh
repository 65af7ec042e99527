# Shared by the end-to-end scripts (source it; the caller defines fail):
# a virtual X server on a free display, and the windows a program shows.

# Starts Xvfb on the first free display from FIRST to LAST, logging to LOG;
# sets DISPLAY and xvfb (its pid). A display in use holds its lock file.
start_x_server() {
  local first=$1 last=$2 log=$3 n
  for n in $(seq "$first" "$last"); do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getmouselocation >/dev/null 2>&1 || fail "the X server did not start"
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
