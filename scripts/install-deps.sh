#!/usr/bin/env bash
# Installs what the build, the program and the tests need, and only what is missing.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
  libqt5xmlpatterns5-dev
  libquazip1-qt5-dev zlib1g-dev
  libboost-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  xvfb xauth
  qtwebengine5-dev libqt5webchannel5-dev libqt5charts5-dev
  libqt5texttospeech5-dev qtmultimedia5-dev
  libfluidsynth-dev fonts-dejavu-core
  libsaxonhe-java default-jre-headless
  python3 openssl
  x11-apps imagemagick
  libxml-commons-resolver1.1-java
  qtspeech5-flite-plugin libqt5multimedia5-plugins timgm6mb-soundfont
  poppler-utils
  # the labs' "Helvetica" texts: a font of the same widths, so labels fit as laid out
  fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
