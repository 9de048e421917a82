#!/usr/bin/env bash
# The real program's command line: --help, -h and --version print on
# standard output and end with status 0, a bad argument is named on
# standard error with the usage hint and status 2; none of them needs a
# display (run with none) or makes a window (run on a display, where no
# window of the program ever shows). Qt's own options still start the
# program.
. "$(dirname "$0")/lib.bash"

version=$(sed -n 's/^project(morvane VERSION \([^ ]*\) .*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

# Runs the program with the arguments given; sets RC, OUT and ERR.
run() {
  RC=0
  "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err" || RC=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# Each case: the arguments, the status, and what standard output and
# standard error must hold (a fixed string; "" for nothing at all).
check() {
  local args=$1 status=$2 out=$3 err=$4
  # shellcheck disable=SC2086
  run $args
  [ "$RC" -eq "$status" ] || fail "'$args': status $RC, expected $status: $OUT $ERR"
  if [ -z "$out" ]; then
    [ -z "$OUT" ] || fail "'$args': printed on standard output: $OUT"
  else
    grep -qF -- "$out" <<<"$OUT" || fail "'$args': no '$out' on standard output: $OUT"
  fi
  if [ -z "$err" ]; then
    [ -z "$ERR" ] || fail "'$args': printed on standard error: $ERR"
  else
    grep -qF -- "$err" <<<"$ERR" || fail "'$args': no '$err' on standard error: $ERR"
    [ "$(wc -l <<<"$ERR")" -eq 2 ] || fail "'$args': expected the error and the hint: $ERR"
  fi
}

cases() {
  check "--help" 0 "Usage: morvane [OPTION]..." ""
  check "-h" 0 "Usage: morvane [OPTION]..." ""
  check "--help" 0 "MORVANE_VIRTUAL_CAMERAS" ""
  check "--help" 0 "/AVI/YYYY_MM_DD/YYYYMMDDhhmmss.avi" ""
  check "--version" 0 "morvane $version" ""
  check "--bogus" 2 "" "morvane: unrecognized option '--bogus'"
  check "--bogus" 2 "" "Try 'morvane --help' for more information."
  check "-x --help" 2 "" "morvane: unrecognized option '-x'"
  check "file.avi" 2 "" "morvane: unexpected argument 'file.avi'"
  check "-platform" 2 "" "morvane: option '-platform' needs a value"
  run --version
  [ "$OUT" = "morvane $version" ] || fail "--version printed '$OUT'"
}

# No display at all, and the platform forced to one that needs a display.
unset DISPLAY WAYLAND_DISPLAY
cases
QT_QPA_PLATFORM=xcb cases
echo "without a display: every option answered"

# On a display: no window of the program ever shows. The program would
# need far longer than it lives to map one, so its windows are looked for
# while it runs, many times over.
start_xvfb
for args in --help --version --bogus; do
  "$PROGRAM" $args >/dev/null 2>&1 &
  pid=$!
  seen=""
  while kill -0 "$pid" 2>/dev/null; do
    seen+=$(xdotool search --pid "$pid" 2>/dev/null || true)
  done
  wait "$pid" || true
  [ -z "$seen" ] || fail "$args made a window: $seen"
done
# Nothing was ever mapped on the display.
[ -z "$(xdotool search --onlyvisible --name . 2>/dev/null || true)" ] ||
  fail "windows on the display: $(xdotool search --onlyvisible --name . | xargs -r -n1 xdotool getwindowname)"
echo "on a display: no window"

# Qt's own options: the program starts with them and shows its window.
(cd "$WORK" && exec "$PROGRAM" -style Fusion --platform xcb -reverse) >"$WORK/app.log" 2>&1 &
APP_PID=$!
win=$(wait_window "$TITLE")
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "Qt's options: status $EXIT_STATUS: $(cat "$WORK/app.log")"
echo "Qt's options: the window shows, status 0"
echo "PASS command_line"
