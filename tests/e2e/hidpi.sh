#!/usr/bin/env bash
# The real program on screens that scale (QT_SCALE_FACTOR 1.25 to 2), with
# the virtual camera's picture moving in the preview: the preview's black
# frame is whole on its left, top and right sides, one pixel per unit of
# scale (rounded down) thick, and the picture meets it with no gap, also
# after many frames have been drawn over the preview alone (the bottom of
# the test picture is black itself).
. "$(dirname "$0")/lib.bash"

run_from_work
export MORVANE_VIRTUAL_CAMERAS=1
# Room for the window at twice its size.
XVFB_SCREEN=2200x1700x24 start_xvfb

# Prints "r g b" of pixel x,y of the screenshot $SHOT.
at() { pixel "$SHOT" "$1" "$2"; }
is_black() { read -r r g b < <(at "$1" "$2"); [ "$r" -lt 12 ] && [ "$g" -lt 12 ] && [ "$b" -lt 12 ]; }

# Walks from x,y by dx,dy into the preview: the dialog's background, then a
# black run of 1 to $max pixels, then the picture (not black).
crossing() {
  local x=$1 y=$2 dx=$3 dy=$4 max=$5 black=0 steps=0
  while ! is_black "$x" "$y"; do
    x=$((x + dx)) y=$((y + dy)) steps=$((steps + 1))
    [ "$steps" -le 24 ] || { echo "no frame near $1,$2"; return; }
  done
  while is_black "$x" "$y"; do
    x=$((x + dx)) y=$((y + dy)) black=$((black + 1))
    [ "$black" -le 12 ] || break
  done
  [ "$black" -le "$max" ] || { echo "frame $black pixels thick at $1,$2"; return; }
  echo ok
}

for scale in 1.25 1.5 1.75 2; do
  (cd "$WORK" && QT_SCALE_FACTOR=$scale exec "$PROGRAM") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  find_main_window
  open_camera_unlimited
  expect_live_preview
  sleep 2   # many frames drawn over the preview alone
  shoot
  max=$(awk -v s="$scale" 'BEGIN { printf "%d", int(s) }')
  # The preview's box from the template (7,44 424x261 of 438x366 units).
  read -r l t r < <(awk -v W="$WIN_W" -v H="$WIN_H" \
    'BEGIN { printf "%d %d %d\n", W * 7 / 438, H * 44 / 366, W * 431 / 438 }')
  for i in 2 4 6 8; do
    y=$((WIN_H * (44 + 261 * i / 10) / 366))
    x=$((WIN_W * (7 + 424 * i / 10) / 438))
    for side in "left $((l - 10)) $y 1 0" "right $((r + 10)) $y -1 0" "top $x $((t - 10)) 0 1"; do
      read -r name sx sy dx dy <<<"$side"
      # Rows 77% to 90% down hold the moving square, whose black outline
      # may touch either side of the picture.
      [ "$i" -eq 8 ] && [ "$name" != top ] && continue
      verdict=$(crossing "$sx" "$sy" "$dx" "$dy" "$max")
      [ "$verdict" = ok ] || fail "scale $scale, $name side: $verdict (screenshot $SHOT)"
    done
  done
  press "$win" Escape
  wait_exit
  echo "scale $scale: the frame is whole and meets the picture"
done
echo "PASS hidpi"
