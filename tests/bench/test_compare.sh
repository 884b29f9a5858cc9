#!/usr/bin/env bash
# test_compare.sh RUN_SH BUILD_DIR COMPARE_SCENES
# Runs the comparison once at 16 x 12 on every scene and checks that each
# scene gives a row with a time for both renderers and a picture of each of
# the right size. Ends with 77 (skipped) without POV-Ray.
set -uo pipefail
run=$1 build=$2 gen=$3
[[ -x /usr/bin/povray ]] || { echo "no /usr/bin/povray: skipped"; exit 77; }
work=$(mktemp -d /tmp/qvl3-compare-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The core both renderers are pinned to: of the cores this process may run
# on, the one that was idle longest over a quarter of a second; among equals
# the first from a place given by the process number, so that runs started
# side by side (ctest -j, several build folders) spread over the cores
# instead of all taking the first.
allowed_cores() {
  local part from to c list
  local -a parts
  list=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
  IFS=, read -ra parts <<<"$list"
  for part in "${parts[@]}"; do
    from=${part%-*} to=${part#*-}
    for ((c = from; c <= to; c++)); do echo "$c"; done
  done
}
# Idle and waiting ticks of each core: "core ticks" lines.
idle_ticks() { awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat; }
pick_core() {
  local -a cores
  mapfile -t cores < <(allowed_cores)
  local n=${#cores[@]}
  ((n > 0)) || { echo 0; return; }
  local -A before after
  local c t
  while read -r c t; do before[$c]=$t; done < <(idle_ticks)
  sleep 0.25
  while read -r c t; do after[$c]=$t; done < <(idle_ticks)
  local start=$(($$ % n)) best=${cores[0]} best_idle=-1 i idle
  for ((i = 0; i < n; i++)); do
    c=${cores[(start + i) % n]}
    idle=$((${after[$c]:-0} - ${before[$c]:-0}))
    if ((idle > best_idle)); then best=$c best_idle=$idle; fi
  done
  echo "$best"
}
cpu=$(pick_core)
echo "pinned to core $cpu"
if ! QVL3_BUILD_DIR=$build COMPARE_GEN=$gen COMPARE_DIR=$work COMPARE_CPU=$cpu COMPARE_RUNS=1 \
  COMPARE_SIZES=16x12 bash "$run" >"$work/table" 2>"$work/err"; then
  fail "run.sh: $(cat "$work/err")"
fi
for scene in A A_mesh B C D E F; do
  row=$(awk -v s="$scene" '$1 == s && $2 == "16x12"' "$work/table")
  [[ -n $row ]] || { fail "no row for $scene in: $(cat "$work/table")"; continue; }
  read -r _ _ k p _ k1 p1 _ <<<"$row"
  for v in "$k" "$p" "$k1" "$p1"; do
    awk -v v="$v" 'BEGIN { exit !(v > 0) }' || fail "$scene: a time is not positive: $row"
  done
  for picture in "${scene}_16x12_kalto3.tif" "${scene}_16x12_povray.png"; do
    [[ -s $work/$picture ]] || { fail "$picture not written"; continue; }
    if command -v identify >/dev/null; then
      size=$(identify -format '%w %h' "$work/$picture" 2>/dev/null)
      [[ $size == "16 12" ]] || fail "$picture is $size, not 16 12"
    fi
  done
done
((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all scenes compared"
