# Shared helpers of the end-to-end tests: run the real program on a private
# Xvfb display and look at it with xdotool and ImageMagick.
set -euo pipefail

BUILD_DIR=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
PROGRAM="$BUILD_DIR/morvane"
WORK=$(mktemp -d /tmp/morvane-e2e.XXXXXX)
XVFB_PID=""
APP_PID=""

fail() {
  echo "FAIL: $*" >&2
  # What the program said, for whoever reads a failed run's log.
  [ -s "$WORK/app.log" ] && { echo "--- the program's output:" >&2; tail -n 20 "$WORK/app.log" >&2; }
  exit 1
}

MOUNTED=""   # a file system the test mounted, unmounted at the end
SKIP=77      # the exit status ctest counts as a skipped test

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null || true
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

start_xvfb() {
  # A display number of this test's own, so tests side by side rarely meet;
  # when they do, the server that loses the number exits and the next is
  # tried. -noreset: a server resetting after its last client (the readiness
  # probe) left refuses the program's connection.
  local n=$((200 + $$ % 20000)) tries
  for tries in $(seq 20); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
      XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 100); do
        kill -0 "$XVFB_PID" 2>/dev/null || break   # lost the number to another server
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      kill "$XVFB_PID" 2>/dev/null || true
      wait "$XVFB_PID" 2>/dev/null || true
      XVFB_PID=""
    fi
    n=$((n + 1))
  done
  fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
}

# Starts the program in the background; its output goes to $WORK/app.log.
start_program() {
  (cd "$WORK" && exec "$PROGRAM") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
}

# Prints the id of the first visible window whose title is exactly $1.
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/app.log" "$WORK/xvfb.log" >&2; fail "program ended before showing '$1' on $DISPLAY"; }
    sleep 0.1
  done
  fail "no window titled '$1'"
}

wait_no_window() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  fail "window '$1' is still open"
}

# Waits for the program to end and sets EXIT_STATUS. Not for use inside $( ):
# only this shell, the program's parent, can collect its status.
EXIT_STATUS=""
wait_exit() {
  local rc=0
  for _ in $(seq 300); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID" || rc=$?
      APP_PID=""
      EXIT_STATUS=$rc
      return 0
    fi
    sleep 0.1
  done
  fail "program did not end"
}

# Types keys into window $1 as a person would (focus, then real key events).
press() {
  local win=$1; shift
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers "$@"
}

# Right-clicks the middle of window $1 and waits until the menu it opens is
# on the screen (one more visible window of the program).
open_context_menu() {
  local before
  before=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -gt "$before" ] && return 0
    sleep 0.1
  done
  fail "no menu opened on a right-click"
}

# Saves a screenshot of window $1 to $2 (PNG).
screenshot() {
  xwd -silent -id "$1" | convert xwd:- "$2"
}

# Prints "r g b" of pixel x,y of image $1.
pixel() {
  convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r)] %[fx:int(255*u.p{$2,$3}.g)] %[fx:int(255*u.p{$2,$3}.b)]\n" info:
}

# Left-clicks window $1 at x=$2, y=$3 (pixels from its top left corner).
click() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# Mean brightness (0 to 100) of region $2 (WxH+X+Y) of image $1.
region_mean() {
  convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:int(100*mean+0.5)]\n" info:
}

# Number of plainly red pixels in region $2 of image $1.
region_red() {
  convert "$1" -crop "$2" +repage -fx "r>0.63 && g<0.4 && b<0.4" \
    -format "%[fx:int(mean*w*h+0.5)]\n" info:
}

# Number of pixels that differ by more than a little between region $3 of
# images $1 and $2.
region_diff() {
  convert "$1" -crop "$3" +repage "$WORK/diff-a.png"
  convert "$2" -crop "$3" +repage "$WORK/diff-b.png"
  # compare prints the count on stderr and exits 1 when the images differ.
  { compare -metric AE -fuzz 8% "$WORK/diff-a.png" "$WORK/diff-b.png" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}

# Waits up to $2 seconds for file $1 to grow; fails when it does not.
wait_growth() {
  local before
  before=$(stat -c %s "$1")
  for _ in $(seq $(($2 * 10))); do
    sleep 0.1
    [ "$(stat -c %s "$1")" -gt "$before" ] && return 0
  done
  fail "$1 did not grow in $2 s (${before} bytes)"
}

# --- The recorder's main window ---------------------------------------------

TITLE="Vexaro   视频录像软件"
CHECK="$BUILD_DIR/tests/recording-check"

# Recordings go beside the program, so the program runs from a copy in $WORK.
run_from_work() {
  cp "$PROGRAM" "$WORK/morvane"
  cp "$BUILD_DIR/XP-Metallic.ssk" "$WORK/" 2>/dev/null || true
  PROGRAM="$WORK/morvane"
}

# Places in the main window, from its template (438 x 366 dialog units):
# the preview at 7,44 424x261 and the buttons 34 units high at the top.
WIN_W=0 WIN_H=0
window_size() { read -r WIN_W WIN_H < <(identify -format "%w %h\n" "$1"); }
# Geometry WxH+X+Y of the screen area where the preview shows frame pixels
# x0..x1, y0..y1 of a 640x480 frame (the preview fills its box).
preview_area() {
  awk -v W="$WIN_W" -v H="$WIN_H" -v x0="$1" -v y0="$2" -v x1="$3" -v y1="$4" 'BEGIN {
    l = W * (7 + x0 / 640 * 424) / 438; r = W * (7 + x1 / 640 * 424) / 438
    t = H * (44 + y0 / 480 * 261) / 366; b = H * (44 + y1 / 480 * 261) / 366
    printf "%dx%d+%d+%d\n", r - l, b - t, l, t }'
}
# Clicks the middle of the button whose left edge is at $2 dialog units.
click_button() {
  click "$1" $((WIN_W * ($2 + 29) / 438)) $((WIN_H * 24 / 366))
}

shot_no=0
shoot() { shot_no=$((shot_no + 1)); SHOT="$WORK/shot$shot_no.png"; screenshot "$win" "$SHOT"; }

# Waits for the main window; sets win, its size and PREVIEW.
find_main_window() {
  win=$(wait_window "$TITLE")
  sleep 0.5
  shoot
  window_size "$SHOT"
  PREVIEW=$(preview_area 8 8 632 472)
}

# "打开相机" has the focus. In the dialog: OK, Cancel, the camera list, then
# the minutes box, where 0 asks for a recording without a limit.
open_camera_unlimited() {
  press "$win" space
  local dialog
  dialog=$(wait_window "视频源")
  press "$dialog" Tab Tab Tab ctrl+a 0 Return
  wait_no_window "视频源"
}

# The preview comes alive: not black, and changing from frame to frame.
expect_live_preview() {
  for _ in $(seq 50); do
    shoot
    [ "$(region_mean "$SHOT" "$PREVIEW")" -ge 20 ] && break
    sleep 0.2
  done
  [ "$(region_mean "$SHOT" "$PREVIEW")" -ge 20 ] || fail "preview still dark after opening the camera"
  local first=$SHOT changed=0
  for _ in $(seq 50); do
    sleep 0.2
    shoot
    changed=$(region_diff "$first" "$SHOT" "$PREVIEW")
    [ "$changed" -ge 200 ] && break
  done
  [ "$changed" -ge 200 ] || fail "preview did not change in ten seconds ($changed pixels)"
}

# Waits for the one recording under $WORK/AVI; sets AVI.
wait_recording_file() {
  local files=()
  shopt -s nullglob
  for _ in $(seq 100); do
    files=("$WORK"/AVI/*/*.avi)
    [ ${#files[@]} -gt 0 ] && break
    sleep 0.1
  done
  [ ${#files[@]} -eq 1 ] || fail "expected one recording under $WORK/AVI, found ${#files[@]}"
  AVI=${files[0]}
}

# key=value output of ffprobe on the recording ($AVI) and of recording-check.
probe() { ffprobe -v error "$@" -of default=nw=1 "$AVI"; }
value() { sed -n "s/^$1=//p" <<<"$2" | head -n 1; }

# Starts the program, opens the camera with no length limit, waits for the
# live preview and starts recording; sets win and AVI.
start_recording() {
  start_program
  find_main_window
  open_camera_unlimited
  expect_live_preview
  press "$win" space
  wait_recording_file
}

now() { date +%s.%N; }

# The recording ($AVI) is complete and whole: ffprobe reads its frame count
# and duration from its headers and index, without decoding; the duration
# is its frames at 25 a second; every frame carries a readable number, none
# lower than the one before, none with the red ball. Sets FRAMES and
# DURATION; $1 names the case in failures.
expect_complete_file() {
  local format indexed summary
  format=$(probe -show_entries format=duration:stream=nb_frames)
  DURATION=$(value duration "$format")
  indexed=$(value nb_frames "$format")
  summary=$("$CHECK" "$AVI") || fail "$1: recording-check could not read $AVI"
  FRAMES=$(value frames "$summary")
  [ "$FRAMES" -ge 25 ] || fail "$1: only $FRAMES frames"
  [ "$indexed" = "$FRAMES" ] || fail "$1: the index says '$indexed' frames, $FRAMES decode"
  awk -v d="$DURATION" -v f="$FRAMES" 'BEGIN { exit !(d + 0 > 0 && (d - f / 25) ^ 2 < 0.0001) }' ||
    fail "$1: duration '$DURATION' for $FRAMES frames"
  [ "$(value codes_read "$summary")" = "$FRAMES" ] || fail "$1: frames without a number: $summary"
  [ "$(value backwards "$summary")" = 0 ] || fail "$1: frame numbers went backwards: $summary"
  [ "$(value indicator_frames "$summary")" = 0 ] || fail "$1: the red ball reached the file"
}
