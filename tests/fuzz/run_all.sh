#!/bin/bash
# run_all.sh BUILD SECONDS [JOBS]: runs every fuzz target of the fuzz build
# BUILD from its seeds (seeds/<target>/) for SECONDS each, JOBS targets at a
# time (default 3), one core each. New inputs go into a scratch corpus beside
# the build (BUILD/fuzz-corpus/<target>/), findings into
# BUILD/fuzz-findings/<target>/; the closing table gives each target's
# inputs per second, its coverage and whether it found something.
set -u
build=${1:?Aufruf: run_all.sh BUILD SECONDS [JOBS]}
seconds=${2:?Aufruf: run_all.sh BUILD SECONDS [JOBS]}
jobs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ -n "$targets" ] || { echo "keine Fuzz-Ziele in $build/tests/fuzz" >&2; exit 2; }

run_one() {
    exe=$1
    name=$(basename "$exe")
    corpus=$build/fuzz-corpus/$name
    findings=$build/fuzz-findings/$name
    mkdir -p "$corpus" "$findings"
    set -- "$corpus"
    [ -d "$here/seeds/$name" ] && set -- "$@" "$here/seeds/$name"
    # Every input must finish within a second and allocate at most 200 MB at a
    # time; the whole process may hold more, as the sanitizer keeps freed
    # memory in quarantine.
    "$exe" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 -malloc_limit_mb=200 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$@" >"$build/fuzz-findings/$name.log" 2>&1
    echo $? >"$build/fuzz-findings/$name.rc"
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
    result=ok
    if [ "$rc" != 0 ]; then
        result="Fund (rc $rc, $log)"
        status=1
    fi
    printf '%-20s %10s %8s %8s %s\n' "$name" "${secs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
