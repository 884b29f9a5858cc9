#!/usr/bin/env bash
# test_check_format.sh CHECK_FORMAT_SH CLANG_FORMAT_FILE
# Runs the style check in a small repository of its own: files in style
# and out of it spread over several batches, one whose line out of style
# reads as a clang-format warning naming a file in style, one git does not track, and
# one the clang-format it is given fails on (its batch is checked file by
# file). The check must list exactly the files out of style and that one,
# and end with 1; with all of them mended it ends with 0.
set -uo pipefail
script=$1 style=$2
command -v clang-format >/dev/null || { echo "no clang-format: skipped"; exit 77; }
work=$(mktemp -d /tmp/qvl3-format-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

repo=$work/repo
mkdir -p "$repo/scripts" "$repo/sub dir"
cp "$script" "$repo/scripts/check-format.sh"
cp "$style" "$repo/.clang-format"
cd "$repo" || exit 1
for i in 1 2 3 4 5 6 7 8 9; do printf 'int a%s = %s;\n' "$i" "$i" >"gut$i.cpp"; done
printf 'int  b = 1;\n' >schlecht.cpp
printf 'int c(int x) { return x;}\n' >"sub dir/schlecht zwei.h"
printf 'int  d;\n' >schlecht.c
# Out of style in a line of a comment that reads as a warning naming
# gut1.cpp (which is in style), so clang-format quotes that line.
printf '/*\ngut1.cpp:1:1: warning: code should be clang-formatted [-Wclang-format-violations]   \n*/\nint e;\n' >zitat.cpp
printf 'int  f;\n' >kaputt.cpp
printf 'int  g;\n' >untracked.cpp
git init -q . && git add -- *.cpp schlecht.c "sub dir" scripts .clang-format && git reset -q untracked.cpp
# A clang-format that fails on kaputt.cpp (also alone) and is the real one
# otherwise.
cat >"$work/clang-format" <<'EOS'
#!/bin/sh
for a; do [ "$a" = kaputt.cpp ] && exit 3; done
exec clang-format "$@"
EOS
chmod +x "$work/clang-format"

# One batch with the real clang-format (every name read from its warnings),
# and three with the one that fails (kaputt.cpp's batch file by file).
for run in "1 clang-format" "3 $work/clang-format"; do
  read -r jobs program <<<"$run"
  out=$(CLANG_FORMAT=$program QVL3_JOBS=$jobs bash scripts/check-format.sh 2>"$work/err")
  status=$?
  [[ $status == 1 ]] || fail "QVL3_JOBS=$jobs: status $status, not 1: $(cat "$work/err")"
  want=$(printf 'not formatted: %s\n' kaputt.cpp schlecht.c schlecht.cpp "sub dir/schlecht zwei.h" zitat.cpp)
  [[ $out == "$want" ]] || fail "QVL3_JOBS=$jobs: listed
$out
not
$want"
  grep -qF "5 of 14 files differ" "$work/err" || fail "QVL3_JOBS=$jobs: no count in: $(cat "$work/err")"
done

clang-format -i schlecht.cpp schlecht.c "sub dir/schlecht zwei.h" kaputt.cpp zitat.cpp
out=$(QVL3_JOBS=2 bash scripts/check-format.sh 2>&1)
status=$?
[[ $status == 0 ]] || fail "all in style: status $status: $out"
[[ $out == "check-format.sh: all 14 files follow .clang-format" ]] || fail "all in style: $out"

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "the style check lists what differs"
