#!/usr/bin/env bash
# Installs the Debian packages the build needs (run as root, no prompts).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libjpeg-dev libfreetype-dev fonts-dejavu-core libsdl2-dev locales

# A virtual display for trying the windows on a machine without one
# (README: Trying kalto3 by hand), with tools to drive and photograph it;
# the end-to-end bench (tests/e2e, README: End-to-end bench) needs them and
# Python 3 to run its workflows.
apt-get install -y -q --no-install-recommends xvfb xdotool x11-apps python3

# Picture and animation tools the interoperability tests compare with (the
# tests skip without them).
apt-get install -y -q --no-install-recommends netpbm imagemagick libtiff-tools libjpeg-turbo-progs ffmpeg

# A German locale, so the tests can show that numbers are read and written
# with "." whatever the user's locale is.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
