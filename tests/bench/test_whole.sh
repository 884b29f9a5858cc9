#!/usr/bin/env bash
# test_whole.sh RUN_SH BUILD_DIR COMPARE_SCENES
# Runs the whole-run benchmark once at 64 x 48 with 1 and 2 threads and
# checks that each thread count gives a row whose wall, CPU and start times
# are positive, whose parts are not negative and fit within its wall time,
# and the closing ratio.
set -uo pipefail
run=$1 build=$2 gen=$3
work=$(mktemp -d /tmp/qvl3-whole-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! QVL3_BUILD_DIR=$build WHOLE_GEN=$gen WHOLE_DIR=$work/scenes WHOLE_RUNS=1 WHOLE_THREADS="1 2" \
  WHOLE_SIZE=64x48 bash "$run" >"$work/table" 2>"$work/err"; then
  fail "run.sh: $(cat "$work/err")"
fi
for threads in 1 2; do
  row=$(awk -v t="$threads" '$1 == t && NF == 11' "$work/table")
  [[ -n $row ]] || { fail "no row for $threads threads in: $(cat "$work/table")"; continue; }
  read -r _ wall cpu beyond start rd setup lines answer _ <<<"$row"
  for v in "$wall" "$cpu" "$beyond" "$start"; do
    awk -v v="$v" 'BEGIN { exit !(v > 0) }' || fail "$threads threads: a time is not positive: $row"
  done
  # At this size a part may take less than the table's millisecond, or its
  # two status lines may be stamped together; it must not be negative.
  for v in "$rd" "$setup" "$lines" "$answer"; do
    awk -v v="$v" 'BEGIN { exit !(v >= 0) }' || fail "$threads threads: a part is negative: $row"
  done
  # The start holds the fixed first look for a script, a second.
  awk -v s="$start" 'BEGIN { exit !(s >= 0.9) }' || fail "$threads threads: a start of $start s: $row"
  awk -v w="$wall" -v s="$start" -v r="$rd" -v u="$setup" -v l="$lines" -v a="$answer" \
    'BEGIN { exit !(s + r + u + l + a <= w + 0.01) }' || fail "$threads threads: the parts pass the wall time: $row"
done
grep -q '^beyond the first look: 2 threads take [0-9.]* of 1 thread' "$work/table" ||
  fail "no ratio line in: $(cat "$work/table")"
if compgen -G "$work/scenes/run.*" >/dev/null; then
  fail "a run's folder was left behind"
fi
((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "whole run timed"
