#!/bin/bash
# run_all.sh BUILD SECONDS [JOBS [TARGET...]]: runs every fuzz target of the
# fuzz build BUILD (or only the TARGETs named) from its seeds
# (seeds/<target>/) for SECONDS each, JOBS targets at a time (default 3), one
# core each. New inputs go into a scratch corpus beside
# the build (BUILD/fuzz-corpus/<target>/), findings into
# BUILD/fuzz-findings/<target>/ (emptied when the target starts). The closing
# table gives each target's inputs per second, its coverage and whether it
# found something: a fuzzer that stopped with an error (crash, leak, an input
# over a second or over the memory limit) or any file it left in its findings
# folder (crash-, leak-, timeout-, oom-, slow-unit-) is a finding.
# Time is judged by CPU time, not by the clock: libFuzzer measures a unit by
# the clock, which a loaded machine stretches, so every slow or timed-out
# unit is replayed alone afterwards, and only one that takes a second of CPU
# time or more stays a finding (the others are moved to
# BUILD/fuzz-findings/<target>.wall/ and named in the table).
set -u
usage='Aufruf: run_all.sh BUILD SECONDS [JOBS [ZIEL...]]'
build=${1:?$usage}
seconds=${2:?$usage}
jobs=${3:-3}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
if [ $# -gt 0 ]; then
    targets=
    for name in "$@"; do
        [ -x "$build/tests/fuzz/$name" ] || { echo "kein Fuzz-Ziel $build/tests/fuzz/$name" >&2; exit 2; }
        targets="$targets $build/tests/fuzz/$name"
    done
else
    targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
fi
[ -n "$targets" ] || { echo "keine Fuzz-Ziele in $build/tests/fuzz" >&2; exit 2; }

run_one() {
    exe=$1
    name=$(basename "$exe")
    corpus=$build/fuzz-corpus/$name
    findings=$build/fuzz-findings/$name
    # A run starts with an empty findings folder: what is in it is this run's.
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings"
    set -- "$corpus"
    [ -d "$here/seeds/$name" ] && set -- "$@" "$here/seeds/$name"
    # Every input must finish within a second and use at most 200 MB: no
    # single allocation above 200 MB, and the whole process under 384 MB,
    # that is the harness and its corpus (about 100 MB), the sanitizer's
    # quarantine of freed memory (held to 32 MB here, 256 MB by default,
    # which would hide an input's 200 MB) and the input's 200 MB. The
    # sanitizer keeps every distinct stack of an allocation for good; with
    # its 30 frames a recursive reader (the formula parser) makes ever more
    # of them, and the process grows past any limit over a long run: five
    # frames keep that small (run a finding alone for whole stacks). A unit
    # slower than a second by the clock is kept as slow; one that hangs is
    # stopped as a time-out after ten. Both are judged by their CPU time below.
    ASAN_OPTIONS=$asan "$exe" -max_total_time="$seconds" -timeout=$hang -report_slow_units=1 -rss_limit_mb=384 \
        -malloc_limit_mb=200 -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
        >"$build/fuzz-findings/$name.log" 2>&1
    echo $? >"$build/fuzz-findings/$name.rc"
    judge_slow_units "$exe"
}

asan=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=5}
hang=10

# The CPU seconds (user and system) the target takes for one input alone;
# a replay is stopped after twice the hang limit of CPU time.
cpu_seconds() {
    local times
    times=$( (
        ulimit -t $((2 * hang))
        TIMEFORMAT='%U %S'
        time ASAN_OPTIONS=$asan "$1" -rss_limit_mb=384 -malloc_limit_mb=200 "$2" >/dev/null 2>&1
    ) 2>&1 | tail -1)
    awk '{ printf "%.2f", $1 + $2 }' <<<"$times"
}

# Replays the slow and timed-out units of the target alone: one under a
# second of CPU time (beyond what the target takes to start and run an empty
# input) is no finding and moves out of the findings folder. A fuzzer
# stopped by a time-out of that kind ran shorter than asked, but found
# nothing.
judge_slow_units() {
    local name findings wall unit cpu empty start
    name=$(basename "$1")
    findings=$build/fuzz-findings/$name
    wall=$build/fuzz-findings/$name.wall
    rm -rf "$wall"
    empty=$build/fuzz-findings/$name.empty
    : >"$empty"
    start=$(cpu_seconds "$1" "$empty")
    rm -f "$empty"
    for unit in "$findings"/slow-unit-* "$findings"/timeout-*; do
        [ -f "$unit" ] || continue
        cpu=$(awk -v u="$(cpu_seconds "$1" "$unit")" -v s="$start" 'BEGIN { printf "%.2f", (u > s ? u - s : 0) }')
        if awk -v c="$cpu" 'BEGIN { exit !(c < 1) }'; then
            mkdir -p "$wall"
            mv "$unit" "$wall/$(basename "$unit").cpu-$cpu"
        fi
    done
    if [ "$(cat "$build/fuzz-findings/$name.rc")" != 0 ] && grep -q 'ERROR: libFuzzer: timeout' \
        "$build/fuzz-findings/$name.log" && [ -z "$(ls -A "$findings")" ]; then
        echo 0 >"$build/fuzz-findings/$name.rc"
    fi
}

mkdir -p "$build/fuzz-findings"
running=0
for exe in $targets; do
    run_one "$exe" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n 2>/dev/null || wait
        running=$((running - 1))
    fi
done
wait

printf '%-20s %10s %8s %8s %s\n' target inputs/s cov ft result
status=0
for exe in $targets; do
    name=$(basename "$exe")
    log=$build/fuzz-findings/$name.log
    secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    rc=$(cat "$build/fuzz-findings/$name.rc" 2>/dev/null || echo '?')
    found=$(find "$build/fuzz-findings/$name" -maxdepth 1 -type f -printf '%f ' 2>/dev/null)
    wall=$(find "$build/fuzz-findings/$name.wall" -maxdepth 1 -type f 2>/dev/null | wc -l)
    result=ok
    [ "$wall" -gt 0 ] && result="ok ($wall langsam nur nach der Uhr)"
    if [ "$rc" != 0 ] || [ -n "$found" ]; then
        result="Fund (rc $rc, ${found:+$found}$log)"
        status=1
    fi
    printf '%-20s %10s %8s %8s %s\n' "$name" "${secs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
