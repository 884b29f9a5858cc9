#!/usr/bin/env bash
# Installs the Debian packages the build needs (run as root, no prompts).
# What the machine has already is kept as it is: --no-upgrade leaves an
# installed package at its version, and the locale data, which must match
# the C library exactly, is taken at the installed C library's version.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt_install() { apt-get install -y -q --no-install-recommends --no-upgrade "$@"; }
apt_install \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libjpeg-dev libfreetype-dev fonts-dejavu-core libsdl2-dev

if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'ok installed'; then
  libc=$(dpkg-query -W -f='${Version}' libc-bin 2>/dev/null || true)
  if [ -n "$libc" ] && apt-cache show "locales=$libc" >/dev/null 2>&1; then
    apt_install "locales=$libc"
  else
    echo "install-deps: no locales package at the C library's version ${libc:-?}; the German-locale tests are skipped" >&2
  fi
fi

# A virtual display for trying the windows on a machine without one
# (README: Trying kalto3 by hand), with tools to drive and photograph it;
# the end-to-end bench (tests/e2e, README: End-to-end bench) needs them and
# Python 3 to run its workflows, and Xephyr, a display in a window, to
# watch one.
apt_install xvfb xdotool x11-apps python3 xserver-xephyr

# The style check (scripts/check-format.sh) runs clang-format.
apt_install clang-format

# Picture and animation tools the interoperability tests compare with (the
# tests skip without them).
apt_install netpbm imagemagick libtiff-tools libjpeg-turbo-progs ffmpeg

# A German locale, so the tests can show that numbers are read and written
# with "." whatever the user's locale is.
if command -v localedef >/dev/null && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
