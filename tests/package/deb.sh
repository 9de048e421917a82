#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/package.sh builds it; its
# files, owners and modes; its desktop entry, AppStream metadata and the
# package itself pass Debian's own checkers; its dependencies are the
# packages of the libraries the program links, plus the CJK font; it
# recommends Qt's Wayland platform plugin. Then the
# package is unpacked into a scratch root and its program, run as a normal
# user on the virtual camera, finds its skin and records into the user's
# videos folder: ~/Videos, then the folder user-dirs.dirs names.
. "$(dirname "$0")/../e2e/lib.bash"
SRC=$(cd "$(dirname "$0")/../.." && pwd)

bash "$SRC/scripts/install-deps.sh"
bash "$SRC/scripts/package.sh" "$BUILD_DIR" >"$WORK/package.log" 2>&1 ||
  { cat "$WORK/package.log" >&2; fail "scripts/package.sh failed"; }
version=$(dpkg-parsechangelog -l "$SRC/packaging/changelog" -S Version)
DEB="$BUILD_DIR/morvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$DEB" ] || fail "no $DEB: $(ls "$BUILD_DIR"/*.deb 2>/dev/null)"
echo "built $(basename "$DEB")"

# --- Contents: every file with its mode and owner; every folder 0755 root.
ID=org.morvane.Morvane
expected_files="-rwxr-xr-x root/root ./usr/bin/morvane
-rw-r--r-- root/root ./usr/share/applications/$ID.desktop
-rw-r--r-- root/root ./usr/share/doc/morvane/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/morvane/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/$ID.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/$ID.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/$ID.png
-rw-r--r-- root/root ./usr/share/man/man1/morvane.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/$ID.metainfo.xml
-rw-r--r-- root/root ./usr/share/morvane/XP-Metallic.ssk"
listing=$(dpkg-deb -c "$DEB")
files=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | LC_ALL=C sort -k3)
[ "$files" = "$expected_files" ] || fail "files in the package:
$files
expected:
$expected_files"
odd_folders=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' <<<"$listing")
[ -z "$odd_folders" ] || fail "folders not 0755 root/root: $odd_folders"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
PROGRAM="$ROOT/usr/bin/morvane"
# Stripped: no symbol table, no debugging sections.
sections=$(readelf -S -W "$PROGRAM")
! grep -Eq ' \.(symtab|debug_[a-z]+) ' <<<"$sections" || fail "the program is not stripped"

# Copyright in the machine-readable format; changelog as dpkg reads it.
head -n 1 "$ROOT/usr/share/doc/morvane/copyright" |
  grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "copyright is not in the machine-readable format"
[ "$(zcat "$ROOT/usr/share/doc/morvane/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
  fail "the changelog's version is not the package's ($version)"

# --- The desktop entry.
DESKTOP="$ROOT/usr/share/applications/$ID.desktop"
desktop-file-validate "$DESKTOP" >"$WORK/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(entry Name)" = Morvane ] || fail "Name=$(entry Name)"
[ "$(entry 'Name\[zh_CN\]')" = 视频录像软件 ] || fail "Name[zh_CN]=$(entry 'Name\[zh_CN\]')"
[ -n "$(entry Comment)" ] && [ -n "$(entry 'Comment\[zh_CN\]')" ] || fail "a Comment is missing"
[ "$(entry Categories)" = "AudioVideo;Video;Recorder;" ] || fail "Categories=$(entry Categories)"
# Exec: the program by name, found on PATH (/usr/bin), no arguments.
[ "$(entry Exec)" = morvane ] || fail "Exec=$(entry Exec)"
icon=$(entry Icon)
for size in 48 128 256; do
  png="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no $size-pixel icon named $icon"
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x${size}" ] ||
    fail "$png: $(identify -format '%m %wx%h' "$png")"
done

# --- AppStream metadata, alone and with the entry and icons beside it.
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$ID.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
appstreamcli validate-tree --no-net "$ROOT" >"$WORK/appstream-tree.log" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$WORK/appstream-tree.log")"

# --- lintian: no errors; warnings are listed.
lintian --pedantic --info "$DEB" >"$WORK/lintian.log" 2>&1 || true
grep -v "^running with root privileges" "$WORK/lintian.log" | sed 's/^/lintian: /' || true
! grep -q '^E: ' "$WORK/lintian.log" || fail "lintian reports errors"
echo "lintian: $(grep -c '^E: ' "$WORK/lintian.log") errors, $(grep -c '^W: ' "$WORK/lintian.log") warnings"

# --- Dependencies: the packages holding the libraries the program names
# (its NEEDED entries, found as the dynamic linker finds them), and the font.
owner() {
  local path=$1 candidate
  for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return 0
  done
  return 1
}
needed=$(readelf -d -W "$PROGRAM" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "the program names no shared library"
resolved=$(ldd "$PROGRAM")
expected_deps=fonts-wqy-microhei
for soname in $needed; do
  path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' <<<"$resolved")
  [ -n "$path" ] && [ "$path" != "not" ] || fail "$soname not found: $resolved"
  pkg=$(owner "$path") || fail "no package holds $path"
  expected_deps+=$'\n'$pkg
done
expected_deps=$(LC_ALL=C sort -u <<<"$expected_deps")
depends=$(dpkg-deb -f "$DEB" Depends)
deps=$(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/ //g' | grep . | LC_ALL=C sort -u)
[ "$deps" = "$expected_deps" ] || fail "Depends: $depends
packages of the linked libraries and the font:
$expected_deps"
# Each with a version this system has.
dpkg-checkbuilddeps -d "$depends" /dev/null 2>"$WORK/deps.log" ||
  fail "dependencies not met here: $(cat "$WORK/deps.log")"
echo "depends: $depends"
# Qt's Wayland platform plugin: recommended, not required, as X11 (or
# XWayland on a Wayland desktop) shows the window without it.
recommends=$(dpkg-deb -f "$DEB" Recommends)
[ "$recommends" = qt6-wayland ] || fail "Recommends: '$recommends', expected qt6-wayland"
! tr ',' '\n' <<<"$depends" | grep -q wayland || fail "Depends names the Wayland plugin: $depends"
echo "recommends: $recommends"

# --- The unpacked program, run as a normal user.
if [ "$(id -u)" -eq 0 ]; then
  if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
    echo "SKIP: running as root with no user 'nobody' or no setpriv to run the program as a normal user"
    exit 77
  fi
  RUN_AS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  USER_NAME=nobody
else
  RUN_AS=()
  USER_NAME=$(id -un)
fi
# The user must reach the unpacked tree; its home is its own.
chmod 0755 "$WORK"
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR/runtime"
chmod 0700 "$HOME_DIR/runtime"
[ "$USER_NAME" = "$(id -un)" ] || chown -R "$USER_NAME:" "$HOME_DIR"

# Runs a command as the user with the home folder and nothing else of this
# shell's environment but the display.
as_user() {
  env -i PATH=/usr/bin:/bin HOME="$HOME_DIR" XDG_RUNTIME_DIR="$HOME_DIR/runtime" \
    DISPLAY="$DISPLAY" LANG=C.UTF-8 MORVANE_VIRTUAL_CAMERAS=1 "${RUN_AS[@]}" "$@"
}

title="Vexaro   视频录像软件"
shopt -s nullglob

# Opens the virtual camera, records for about two seconds, stops, quits;
# then the one recording must be in $1/AVI/YYYY_MM_DD/, the user's.
record_into() {
  local root=$1 win dialog files avi name day frames
  (cd "$HOME_DIR" && as_user "$PROGRAM") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
  win=$(wait_window "$title")
  # The desktop ties the window to its menu entry by the window's class.
  xprop -id "$win" WM_CLASS | grep -q "\"$(entry StartupWMClass)\"\$" ||
    fail "window class $(xprop -id "$win" WM_CLASS), desktop entry StartupWMClass=$(entry StartupWMClass)"
  sleep 0.5
  screenshot "$win" "$WORK/main.png"
  # The skin's steel-blue gradient, not the plain grey of Qt's own look, in
  # the window's left margin.
  read -r r g b < <(pixel "$WORK/main.png" 4 "$(identify -format '%[fx:int(h/2)]' "$WORK/main.png")")
  [ $((b - r)) -ge 6 ] || fail "no skin on the window (margin $r $g $b): not found in $ROOT/usr/share/morvane"

  # "打开相机" has the focus; in the dialog the minutes box is the fourth
  # stop, where 0 records until stopped. Focus then moves to "开始录像",
  # and once recording to "停止录像".
  press "$win" space
  dialog=$(wait_window "视频源")
  press "$dialog" Tab Tab Tab ctrl+a 0 Return
  wait_no_window "视频源"
  sleep 1
  press "$win" space
  for _ in $(seq 100); do
    files=("$root"/AVI/*/*.avi)
    [ ${#files[@]} -gt 0 ] && break
    sleep 0.1
  done
  [ ${#files[@]} -eq 1 ] || fail "expected one recording under $root/AVI, found ${#files[@]}: $(find "$HOME_DIR" "$ROOT" -name '*.avi')"
  avi=${files[0]}
  wait_growth "$avi" 10
  sleep 1
  press "$win" space
  sleep 0.5
  press "$win" Escape
  wait_exit
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS: $(cat "$WORK/app.log")"

  name=$(basename "$avi" .avi)
  day=$(basename "$(dirname "$avi")")
  [[ $name =~ ^[0-9]{14}$ ]] && [ "$day" = "${name:0:4}_${name:4:2}_${name:6:2}" ] ||
    fail "recording $day/$name.avi is not YYYY_MM_DD/YYYYMMDDhhmmss.avi"
  [ "$(stat -c %U "$avi")" = "$USER_NAME" ] || fail "$avi belongs to $(stat -c %U "$avi")"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_tag_string,nb_read_frames -of default=nw=1 "$avi")
  grep -qx "codec_tag_string=XVID" <<<"$frames" || fail "$avi: $frames"
  [ "$(sed -n 's/^nb_read_frames=//p' <<<"$frames")" -ge 1 ] || fail "$avi holds no frame"
  rm -f "$avi"
  echo "recorded ${avi#"$HOME_DIR"/} ($(sed -n 's/^nb_read_frames=//p' <<<"$frames") frames) as $USER_NAME"
}

start_xvfb

# No user-dirs.dirs: ~/Videos/Morvane.
record_into "$HOME_DIR/Videos/Morvane"

# A user-dirs.dirs naming another videos folder, with a space, a
# translated name and an escaped quote, as xdg-user-dir reads it.
mkdir -p "$HOME_DIR/.config"
cat >"$HOME_DIR/.config/user-dirs.dirs" <<'DIRS'
# written by hand
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_VIDEOS_DIR="$HOME/我的 \"视频\""
DIRS
[ "$USER_NAME" = "$(id -un)" ] || chown -R "$USER_NAME:" "$HOME_DIR/.config"
videos="$HOME_DIR/我的 \"视频\""
[ "$(as_user xdg-user-dir VIDEOS)" = "$videos" ] ||
  fail "xdg-user-dir VIDEOS says $(as_user xdg-user-dir VIDEOS), not $videos"
record_into "$videos/Morvane"

# Nothing beside the program.
[ -z "$(find "$ROOT" -name AVI)" ] || fail "recordings beside the program: $(find "$ROOT" -name AVI)"
echo "PASS package"
