#!/usr/bin/env bash
# Builds the Debian package build/morvane_<version>_<arch>.deb (or into the
# folder given as the only argument): the program built for /usr with
# recordings in the user's videos folder, in a build tree of its own
# (<folder>/package), installed with `cmake --install` into a staging root,
# stripped, and wrapped with dpkg's own tools. The version comes from
# packaging/changelog; the dependencies are worked out by dpkg-shlibdeps from
# the shared libraries the program links, plus the CJK font its texts need
# (packaging/control).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
out=${1:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
bash scripts/install-deps.sh

# Files and folders of the package get 0644/0755 whatever the caller's umask.
umask 022
tree="$out/package"
build="$tree/build"
# dpkg-shlibdeps and dpkg-gencontrol work in a source package's debian/
# folder, made here of packaging/control and packaging/changelog; the
# package's files are staged in its debian/morvane, where they expect them.
debian="$tree/source/debian"
root="$debian/morvane"
mkdir -p "$tree"

# The versions the changelog, the build and the AppStream metadata give must
# be one and the same.
version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
project_version=$(sed -n 's/^project(morvane VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
release_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' packaging/*.metainfo.xml | head -n 1)
if [ "$version" != "$project_version" ] || [ "$version" != "$release_version" ]; then
  echo "error: versions differ: packaging/changelog $version, CMakeLists.txt $project_version," \
    "metainfo $release_version" >&2
  exit 1
fi
# File times in the package: the changelog's date, so the same sources give
# the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH

# Debian's build flags (hardening, reproducible paths), as a Debian package
# of the program would be built with.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DMORVANE_RECORDINGS=videos \
  -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" --target morvane -j "$(nproc)"

rm -rf "$tree/source"
mkdir -p "$root"
cp packaging/control packaging/changelog "$debian/"
DESTDIR="$root" cmake --install "$build" >/dev/null
# As dh_strip does for a program: no symbols, no .comment or .note.
strip --remove-section=.comment --remove-section=.note "$root/usr/bin/morvane"

(
  cd "$tree/source"
  dpkg-shlibdeps -Tdebian/substvars -edebian/morvane/usr/bin/morvane
  mkdir -p debian/morvane/DEBIAN
  dpkg-gencontrol -pmorvane -Pdebian/morvane -Tdebian/substvars -fdebian/files
)
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
chmod 0755 "$root" "$root/DEBIAN"

rm -f "$out"/morvane_*.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" >/dev/null
deb=$(ls "$out"/morvane_"$version"_*.deb)
echo "package: ${deb#"$src"/}"
echo "depends: $(dpkg-deb -f "$deb" Depends)"
