#!/usr/bin/env bash
# Installs the Debian packages the build needs (run as root, no prompts).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libjpeg-dev libfreetype-dev fonts-dejavu-core
