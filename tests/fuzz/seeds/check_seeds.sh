#!/bin/bash
# check_seeds.sh MAKE_SEEDS FONTS: writes every seed with make_seeds.sh (the
# seed writer MAKE_SEEDS, the vector fonts of FONTS) into a scratch folder and
# compares it with the seeds in this folder: the same files, byte for byte.
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d /tmp/qvl3-seeds.XXXXXX)
trap 'rm -rf "$out"' EXIT
if ! MAKE_SEEDS=$1 bash "$here/make_seeds.sh" unused "$2" "$out" >"$out.log" 2>&1; then
    cat "$out.log"
    rm -f "$out.log"
    echo "FAIL: make_seeds.sh"
    exit 1
fi
rm -f "$out.log"
if ! diff -r -q -x make_seeds.cpp -x make_seeds.sh -x seed_extras.py -x check_seeds.sh -x CMakeLists.txt \
    -x __pycache__ "$here" "$out"; then
    echo "FAIL: the seeds written differ from the committed ones (run make_seeds.sh and commit them)"
    exit 1
fi
