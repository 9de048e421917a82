#!/usr/bin/env bash
# The program on Qt's Wayland platform, in a compositor of its own: SIGTERM
# during a recording ends it with status 0, the compositor's end with
# status 1 and one line of the program's own on stderr; both without an
# abort and with the recording's file complete (index present, duration its
# frames at 25 a second, frame numbers increasing). Without Qt's Wayland
# plugin the program names it and its package: as the reason it cannot
# start, or, with an X display beside, as the reason it shows its window
# there.
#
# The compositor is weston on its X11 backend, a window of a private Xvfb:
# its headless backend has no input devices, and the test needs the
# keyboard to open the camera and start the recording. The program itself
# gets no X display, only the Wayland socket. Skips (status 77) when weston
# or Qt's Wayland plugin is missing or the compositor does not start.
. "$(dirname "$0")/lib.bash"

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}

[ -x "$CHECK" ] || fail "$CHECK is missing: build the recording-check target"
command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh installs it)"
plugin=$(find /usr/lib /usr/local/lib -path '*qt6/plugins/platforms/libqwayland*.so' 2>/dev/null | head -n 1)
[ -n "$plugin" ] || skip "Qt's Wayland platform plugin is not installed (package qt6-wayland)"
run_from_work
export MORVANE_VIRTUAL_CAMERAS=1

RUNTIME="$WORK/runtime"
mkdir -p "$RUNTIME"
chmod 0700 "$RUNTIME"
SOCKET="morvane-test-$$"
WESTON_PID=""
trap '[ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null; cleanup' EXIT

# Starts weston in a window of the Xvfb display; the program's window is
# centred in it, and it takes the keys typed into that window.
start_compositor() {
  rm -f "$RUNTIME/$SOCKET" "$RUNTIME/$SOCKET.lock"
  XDG_RUNTIME_DIR="$RUNTIME" weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so \
    --socket="$SOCKET" --width=1100 --height=900 --idle-time=0 >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  for _ in $(seq 100); do
    [ -S "$RUNTIME/$SOCKET" ] && return 0
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "--- weston's output:"
  tail -n 20 "$WORK/weston.log"
  skip "the Wayland compositor (weston) did not start"
}

# What the compositor shows now, as a PNG.
shoot_screen() {
  shot_no=$((shot_no + 1))
  SHOT="$WORK/screen$shot_no.png"
  xwd -silent -root | convert xwd:- "$SHOT"
}

# Waits until the screen differs from $1 in more than a few pixels.
wait_screen_change() {
  local before=$1 changed=0
  for _ in $(seq 100); do
    sleep 0.1
    shoot_screen
    changed=$(region_diff "$before" "$SHOT" 1100x900+0+0)
    [ "$changed" -ge 500 ] && return 0
  done
  fail "the screen did not change ($2)"
}

# Clicks the middle of the main window's button whose left edge is at $1
# dialog units; the window is at WIN_X, WIN_Y on the screen.
click_main_button() {
  xdotool mousemove $((WIN_X + WIN_W * ($1 + 29) / 438)) $((WIN_Y + WIN_H * 24 / 366)) click 1
}

# Starts the program on the compositor, opens the camera with no length
# limit and starts recording; sets AVI.
record_on_wayland() {
  rm -rf "$WORK/AVI"
  xdotool mousemove 1 1
  shoot_screen
  local empty=$SHOT
  (cd "$WORK" && exec env -u DISPLAY XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$SOCKET" \
    QT_QPA_PLATFORM=wayland "$PROGRAM") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  wait_screen_change "$empty" "no window shown on the compositor"
  sleep 0.5
  # The compositor centres the window on its black background.
  shoot_screen
  read -r WIN_W WIN_H WIN_X WIN_Y < <(convert "$SHOT" -crop 1100x900+0+0 +repage -fuzz 2% -trim \
    -format "%w %h %X %Y\n" info: | tr -d +)
  [ "$WIN_W" -gt 400 ] || fail "no window found on the screen ($WIN_W x $WIN_H)"
  # "打开相机"; in the dialog the minutes box is the fourth stop, where 0
  # records until stopped; then "开始录像".
  local main=$SHOT
  click_main_button 7
  wait_screen_change "$main" "no video source dialog"
  sleep 1
  xdotool key --delay 100 Tab Tab Tab ctrl+a 0 Return
  sleep 1.5
  click_main_button 131
  wait_recording_file
  wait_growth "$AVI" 10
  sleep 3
}

# Waits (at most $1 s) for the program to end; sets EXIT_STATUS.
ended_within() {
  for _ in $(seq $(($1 * 20))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "still running $1 s after the end"
  wait_exit
}

expect_no_abort() {
  ! grep -q "terminate called\|Aborted\|cv::Exception\|core dumped" "$WORK/app.log" ||
    fail "$1: $(cat "$WORK/app.log")"
}

start_xvfb
start_compositor

# The session ends (logout): as under X11.
record_on_wayland
kill -TERM "$APP_PID"
ended_within 3
[ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM: exit status $EXIT_STATUS: $(cat "$WORK/app.log")"
expect_no_abort SIGTERM
expect_complete_file SIGTERM
echo "SIGTERM on Wayland: status 0, $FRAMES frames, $DURATION s"

# The compositor ends.
record_on_wayland
kill -TERM "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null || true
WESTON_PID=""
ended_within 5
[ "$EXIT_STATUS" -eq 1 ] || fail "compositor ended: exit status $EXIT_STATUS: $(cat "$WORK/app.log")"
expect_no_abort "compositor ended"
lines=$(grep -c "" "$WORK/app.log" || true)
own=$(grep -c "^morvane: lost the display connection (.*Wayland.*)" "$WORK/app.log" || true)
[ "$own" -eq 1 ] && [ "$lines" -eq 1 ] ||
  fail "compositor ended: expected only the program's own line: $(cat "$WORK/app.log")"
expect_complete_file "compositor ended"
echo "compositor ended: status 1, $FRAMES frames, $DURATION s: $(cat "$WORK/app.log")"

# Without Qt's Wayland plugin: a copy of the program whose qt.conf points
# Qt at a plugin folder holding only the X11 platform. On the compositor
# alone it names the missing plugin and its package; with an X display
# beside it, it shows its window there and says why Wayland is not used.
xcb=$(find "$(dirname "$plugin")" -name 'libqxcb.so' | head -n 1)
[ -n "$xcb" ] || fail "no xcb platform plugin beside $plugin"
BARE="$WORK/bare"
mkdir -p "$BARE/plugins/platforms"
ln -s "$xcb" "$BARE/plugins/platforms/"
cp "$PROGRAM" "$BARE/morvane"
printf '[Paths]\nPlugins=%s/plugins\n' "$BARE" >"$BARE/qt.conf"
start_compositor
missing="morvane: cannot show the window on the Wayland display \"$SOCKET\": Qt's platform plugin \"wayland\" is missing: install the package qt6-wayland"
for chosen in QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland; do
  rc=0
  env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$SOCKET" "$chosen" \
    "$BARE/morvane" >"$WORK/bare.log" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "no Wayland plugin ($chosen): status $rc: $(cat "$WORK/bare.log")"
  [ "$(cat "$WORK/bare.log")" = "$missing" ] ||
    fail "no Wayland plugin ($chosen): said '$(cat "$WORK/bare.log")', expected '$missing'"
done
echo "no Wayland plugin: $missing"
(cd "$WORK" && exec env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$RUNTIME" WAYLAND_DISPLAY="$SOCKET" \
  XDG_SESSION_TYPE=wayland "$BARE/morvane") >"$WORK/app.log" 2>&1 &
APP_PID=$!
win=$(wait_window "$TITLE")
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "no Wayland plugin, on X11: status $EXIT_STATUS: $(cat "$WORK/app.log")"
grep -qx "morvane: the Wayland display \"$SOCKET\" is not used: Qt's platform plugin \"wayland\" is missing: install the package qt6-wayland" \
  "$WORK/app.log" || fail "no Wayland plugin, on X11: $(cat "$WORK/app.log")"
echo "no Wayland plugin, with X11 beside: shown on X11, $(cat "$WORK/app.log")"
echo "PASS wayland_end"
