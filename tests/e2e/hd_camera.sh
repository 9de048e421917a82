#!/usr/bin/env bash
# A camera that cannot give 640x480: the virtual camera as an HD webcam
# with MJPG at 1280x720 and 30 frames a second only. It opens without a
# word, previews and records; the file holds 640x480 frames, each a newer
# camera frame than the one before, and never the preview's red ball.
. "$(dirname "$0")/lib.bash"

[ -x "$CHECK" ] || fail "$CHECK is missing: build the recording-check target"
run_from_work
export MORVANE_VIRTUAL_CAMERAS="HD Webcam:MJPG:1280x720@30"

start_xvfb
start_program
find_main_window
open_camera_unlimited
[ -z "$(xdotool search --onlyvisible --name "^打开摄像机\$" 2>/dev/null || true)" ] ||
  fail "the HD camera did not open"
expect_live_preview

# The focus is on "开始录像"; about four seconds of recording, then "停止录像".
press "$win" space
wait_recording_file
wait_growth "$AVI" 10
sleep 3
press "$win" space
press "$win" Escape
wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"

video=$(probe -count_frames -select_streams v:0 \
  -show_entries stream=codec_tag_string,width,height,r_frame_rate,nb_read_frames)
[ "$(value codec_tag_string "$video")" = XVID ] || fail "codec: $video"
[ "$(value width "$video")" = 640 ] && [ "$(value height "$video")" = 480 ] || fail "size: $video"
summary=$("$CHECK" "$AVI") || fail "recording-check could not read $AVI"
frames=$(value frames "$summary")
[ "$frames" -ge 25 ] || fail "only $frames frames in about 4 s"
[ "$(value codes_read "$summary")" = "$frames" ] || fail "frames without a readable code: $summary"
[ "$(value backwards "$summary")" = 0 ] || fail "frame numbers went backwards: $summary"
# A 30 frames-a-second camera gives every tick a new frame; only a machine
# that holds the program up for longer than a tick can make one repeat.
repeats=$(value repeats "$summary")
[ $((repeats * 50)) -le "$frames" ] || fail "frames written twice from a 30 fps camera: $summary"
[ "$(value indicator_frames "$summary")" = 0 ] || fail "the red ball reached the file: $summary"
echo "frames: $frames, repeats: $repeats, camera frames skipped: $(value skipped "$summary")"
echo "PASS hd_camera"
