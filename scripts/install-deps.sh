#!/usr/bin/env bash
# Installs the Debian packages the recorder needs to build, run and test.
# Idempotent and quick when everything is already there; works as root or
# through sudo for a normal user. With "fuzz": also clang and its libFuzzer,
# for scripts/fuzz.sh (the normal build and tests do not need them).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libopencv-dev
  libavformat-dev libavcodec-dev libavutil-dev
  libyuv-dev libturbojpeg0-dev
  libgtest-dev libgmock-dev
  fonts-wqy-microhei
  xvfb xdotool x11-utils x11-apps xauth
  qt6-wayland weston
  ffmpeg
  imagemagick
  dpkg-dev lintian desktop-file-utils appstream xdg-user-dirs
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
