#!/usr/bin/env bash
# Installs every build and test dependency of Velmora from Debian packages.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libfltk1.3-dev libx11-dev libsmbclient-dev libsodium-dev libpng-dev zlib1g-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool imagemagick x11-apps fonts-dejavu-core
  samba smbclient python3 python3-aiosmtpd
  iproute2 xdg-utils groff
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
  # The samba package starts its daemons; tests run their own private smbd.
  if command -v systemctl >/dev/null 2>&1; then
    $sudo_cmd systemctl stop smbd nmbd samba-ad-dc 2>/dev/null || true
  fi
else
  echo "setup: all packages present"
fi
