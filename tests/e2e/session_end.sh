#!/usr/bin/env bash
# The session ends while a recording runs: SIGTERM (logout, shutdown,
# kill), SIGINT (Ctrl+C) and SIGHUP end the program with status 0 within
# 2 s, the display server dying ends it with status 1 and one line on
# stderr; in every case without an abort, and with the recording's file
# complete: its index read by ffprobe, its duration its frames at 25 a
# second, its frame numbers increasing. After kill -9 the file is cut; the
# next start repairs it in place.
. "$(dirname "$0")/lib.bash"

[ -x "$CHECK" ] || fail "$CHECK is missing: build the recording-check target"
run_from_work
export MORVANE_VIRTUAL_CAMERAS=1

# Starts the program, opens the camera and records for about 4 s.
record_a_while() {
  rm -rf "$WORK/AVI"
  start_recording
  sleep 4
}

# Waits (at most $1 s) for the program to end; sets EXIT_STATUS and ELAPSED.
ended_within() {
  local from limit=$1
  from=$(now)
  for _ in $(seq $((limit * 20))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  ELAPSED=$(awk -v a="$from" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
  kill -0 "$APP_PID" 2>/dev/null && fail "still running $ELAPSED s after the session ended"
  wait_exit
}

# The file is complete and the program did not abort.
expect_saved() {
  expect_complete_file "$1"
  ! grep -q "terminate called\|Aborted\|cv::Exception" "$WORK/app.log" ||
    fail "$1: $(cat "$WORK/app.log")"
  echo "$1: ended in $ELAPSED s with status $EXIT_STATUS, $FRAMES frames, $DURATION s"
}

start_xvfb
for signal in TERM INT HUP; do
  record_a_while
  kill -"$signal" "$APP_PID"
  ended_within 2
  [ "$EXIT_STATUS" -eq 0 ] || fail "SIG$signal: exit status $EXIT_STATUS: $(cat "$WORK/app.log")"
  expect_saved "SIG$signal"
done

# The display goes away.
record_a_while
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
XVFB_PID=""
ended_within 2
[ "$EXIT_STATUS" -eq 1 ] || fail "display lost: exit status $EXIT_STATUS: $(cat "$WORK/app.log")"
lines=$(grep -c "display" "$WORK/app.log" || true)
[ "$lines" -eq 1 ] || fail "display lost: expected one line about it: $(cat "$WORK/app.log")"
expect_saved "display lost"

# kill -9: nothing runs, the file is cut where the writer's last block
# ended (its blocks are 256 KiB, about 97 frames of the test picture). The
# next start rebuilds it.
start_xvfb
record_a_while
recorded=$(now)
sleep 6
killed=$(now)
kill -KILL "$APP_PID"
wait_exit
written=$(awk -v a="$recorded" -v b="$killed" 'BEGIN { printf "%d", (b - a + 4) * 25 }')
format=$(probe -show_entries format=duration:stream=nb_frames)
[ -z "$(value duration "$format" | grep -v N/A)" ] || echo "note: the cut file has a duration already"
start_program
for _ in $(seq 100); do
  grep -q "morvane: repaired" "$WORK/app.log" && break
  sleep 0.1
done
grep -q "morvane: repaired $AVI" "$WORK/app.log" || fail "no repair: $(cat "$WORK/app.log")"
find_main_window
press "$win" Escape
wait_exit
EXIT_STATUS=0 ELAPSED=0
expect_saved "kill -9, repaired"
[ "$FRAMES" -ge $((written - 110)) ] || fail "kept $FRAMES of about $written frames"
echo "kill -9: about $written frames written, $FRAMES kept after the repair"
echo "PASS session_end"
