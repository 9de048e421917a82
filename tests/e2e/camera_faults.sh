#!/usr/bin/env bash
# Cameras that go away and cameras that slow down, in the real program:
#  - a virtual camera unplugged during a recording: the box comes within a
#    second, the file is complete (its duration read from the index) with
#    increasing frame numbers, and once the camera is back "打开相机" opens it;
#  - a 15 frames-a-second camera recorded for 20 s by the clock: the file
#    plays 20 s, within 2%.
. "$(dirname "$0")/lib.bash"

[ -x "$CHECK" ] || fail "$CHECK is missing: build the recording-check target"
run_from_work
start_xvfb

# --- Unplugged during a recording, plugged in again ---------------------------
export MORVANE_VIRTUAL_CAMERAS="Plug:::gone=150,back=3000"
start_recording

# The camera goes 150 frames after its stream started; the box follows.
gone=""
for _ in $(seq 400); do
  if grep -q "morvane: Plug: stream ended" "$WORK/app.log"; then gone=$(now); break; fi
  sleep 0.02
done
[ -n "$gone" ] || fail "the camera never went: $(cat "$WORK/app.log")"
box=$(wait_window "关闭摄像机")
shown=$(now)
delay=$(awk -v a="$gone" -v b="$shown" 'BEGIN { printf "%.2f", b - a }')
awk -v d="$delay" 'BEGIN { exit !(d <= 1.0) }' || fail "the box came $delay s after the unplug"
press "$box" Return
wait_no_window "关闭摄像机"

expect_complete_file "unplugged"
echo "unplugged: box after $delay s, $FRAMES frames kept, $DURATION s"

# Back 3 s after it went: "打开相机" (which has the focus) lists and opens it.
while awk -v a="$gone" -v b="$(now)" 'BEGIN { exit !(b - a < 3.3) }'; do sleep 0.1; done
press "$win" space
dialog=$(wait_window "视频源")
press "$dialog" Return
wait_no_window "视频源"
expect_live_preview
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
rm -rf "$WORK/AVI"

# --- A slow camera keeps the clock's pace ------------------------------------
export MORVANE_VIRTUAL_CAMERAS="Dim::@15"
start_program
find_main_window
open_camera_unlimited
expect_live_preview
started=$(now)
press "$win" space
sleep 20
stopped=$(now)
press "$win" space
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
wait_recording_file
summary=$("$CHECK" "$AVI") || fail "recording-check could not read $AVI"
frames=$(value frames "$summary")
clock=$(awk -v a="$started" -v b="$stopped" 'BEGIN { printf "%.2f", b - a }')
played=$(awk -v f="$frames" 'BEGIN { printf "%.2f", f / 25 }')
awk -v c="$clock" -v p="$played" 'BEGIN { exit !((p - c) ^ 2 <= (0.02 * c) ^ 2) }' ||
  fail "$clock s by the clock played $played s ($summary)"
[ "$(value backwards "$summary")" = 0 ] || fail "frame numbers went backwards: $summary"
[ "$(value indicator_frames "$summary")" = 0 ] || fail "the red ball reached the file: $summary"
echo "15 fps camera: $clock s by the clock, $frames frames, plays $played s" \
  "($(value repeats "$summary") written again)"
echo "PASS camera_faults"
