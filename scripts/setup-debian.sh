#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: packages already installed are skipped; nothing runs when all are there.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake pkg-config ccache
  # libraries the program uses
  zlib1g-dev libtinyxml2-dev libminizip-dev libwebp-dev libspeexdsp-dev uthash-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libopenal-dev
  # to keep ALSA's own messages off the terminal when there is no sound device
  libasound2-dev
  # replacement layers for the platform interfaces
  libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0 libpng-dev libjpeg-dev libtiff-dev
  libfreetype-dev libfontconfig-dev libsndfile1-dev fonts-dejavu-core fonts-liberation
  # the label font of the Japanese, Chinese, Russian and Korean texts (Latin, Cyrillic, kana, Han, Hangul)
  fonts-noto-cjk
  # tests, test programs and benchmarks
  xvfb xauth nasm z80asm googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # the files the program asks for, traced by a test; the window tests' own X connection
  strace libx11-dev
  # turning the display
  libxrandr-dev
  # key events through the X server in the end-to-end test
  libxtst-dev
)

fail() { echo "setup: $*" >&2; exit 1; }

# One question to the package database for the whole list (a query per package took seconds).
# dpkg-query exits 1 when any name was never installed, which on a fresh machine is every name:
# its status says nothing here, only the lines it prints for the installed ones.
if ! command -v dpkg-query >/dev/null 2>&1; then fail "dpkg-query not found: this script is for Debian"; fi
installed=" $( { dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
  awk '$NF == "installed" && $(NF-1) == "ok" { printf "%s ", $1 }')"
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in
    *" $p "*) ;;
    *) missing+=("$p") ;;
  esac
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || fail "not root and no sudo: cannot install ${missing[*]}"
  SUDO=(sudo)
fi
command -v apt-get >/dev/null 2>&1 || fail "apt-get not found: cannot install ${missing[*]}"
# Debian's sudo resets the environment: the setting must ride on the command line to reach apt-get
# (and its package scripts, which would otherwise stop to ask questions).
APT=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
# apt-get's own lines (hundreds of "Setting up ...") are shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"${APT[@]}" update -qq >"$log" 2>&1 || { status=$?; tail -n 40 "$log" >&2; fail "apt-get update failed (status $status)"; }
"${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1 ||
  { status=$?; tail -n 40 "$log" >&2; fail "apt-get install failed (status $status) for: ${missing[*]}"; }
echo "setup: installed ${#missing[@]} packages"
