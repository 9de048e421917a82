#!/usr/bin/env bash
# The recording folder on a small disk (a 150 MiB tmpfs the test mounts):
# another program fills it during a recording, and the recording is stopped
# with its box within 2 s, its file readable; then "开始录像" is refused on the
# full disk and makes no file. Mounting needs root: elsewhere the test says
# so and is skipped.
. "$(dirname "$0")/lib.bash"

[ -x "$CHECK" ] || fail "$CHECK is missing: build the recording-check target"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP disk_full: mounting a tmpfs needs root"
  exit $SKIP
fi
run_from_work
mkdir -p "$WORK/AVI"
if ! mount -t tmpfs -o size=150m tmpfs "$WORK/AVI" 2>"$WORK/mount.log"; then
  echo "SKIP disk_full: cannot mount a tmpfs here: $(cat "$WORK/mount.log")"
  exit $SKIP
fi
MOUNTED="$WORK/AVI"
export MORVANE_VIRTUAL_CAMERAS=1

start_xvfb
start_recording
wait_growth "$AVI" 20

# Another program takes every byte left, faster than the once-a-second check.
dd if=/dev/zero of="$WORK/AVI/filler" bs=1M 2>/dev/null || true
filled=$(now)
box=$(wait_window "停止录像")
delay=$(awk -v a="$filled" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
awk -v d="$delay" 'BEGIN { exit !(d <= 2.0) }' || fail "the box came $delay s after the disk filled"
press "$box" Return
wait_no_window "停止录像"

summary=$("$CHECK" "$AVI") || fail "recording-check could not read $AVI"
frames=$(value frames "$summary")
[ "$frames" -ge 1 ] || fail "no frame in the file: $summary"
[ "$(value backwards "$summary")" = 0 ] || fail "frame numbers went backwards: $summary"
[ "$(value codes_read "$summary")" = "$frames" ] || fail "frames without a readable code: $summary"

# The focus is back on "开始录像": refused on the full disk.
press "$win" space
box=$(wait_window "开始录像")
press "$box" Return
wait_no_window "开始录像"
shopt -s nullglob
files=("$WORK"/AVI/*/*.avi)
[ ${#files[@]} -eq 1 ] || fail "a file was made on the full disk: ${files[*]}"

rm -f "$WORK/AVI/filler"
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "disk filled: stopped after $delay s, $frames frames readable"
echo "PASS disk_full"
