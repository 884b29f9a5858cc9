#!/usr/bin/env bash
# run.sh: times a whole kalto3 run, from the script being there to the
# picture written and the answer given, on the 60,000-triangle scene E of
# bench/compare (bumpy balls, tori, a floor that mirrors half the light) at
# 4096x3072 with two lights, shadows and ray depth 4, written as TIFF24.
# For 1 and 8 threads (WHOLE_THREADS) it prints the median wall time and
# process CPU time (user + system), the wall time beyond the fixed first
# look for a script, and where the wall time goes, from the status lines
# kalto3 writes without a display, each taken with the time it came:
#   start    process start to the script's first line (the fixed poll)
#   read     reading the scene (KALTO_LESE_SZENE to the next line)
#   setup    KALTO_BERECHNE_BILD to the first traced line: the scene's
#            tables, the top grid and the nested grids every ray meets, the
#            shadow buffers, the pre-pass, the picture opened
#   lines    the first traced line to the render's end ("Rechenzeit"): the
#            lines, the picture written, the post pass
#   answer   the render's end to the answer file
#
# Environment:
#   QVL3_BUILD_DIR  the build holding renderer/kalto3 (default build)
#   WHOLE_GEN       the scene writer (default $QVL3_BUILD_DIR/bench/compare_scenes)
#   WHOLE_THREADS   thread counts (default "1 8")
#   WHOLE_RUNS      runs per figure, the median is shown (default 3)
#   WHOLE_SIZE      picture size (default 4096x3072)
#   WHOLE_DEPTH     ray depth (default 4)
#   WHOLE_SCENE     the comparison scene (default E)
#   WHOLE_DIR       folder for the scene and pictures (default a fresh
#                   /tmp/qvl3-whole.XXXXXX, removed at the end)
# On a shared machine the wall figures carry the load: it is printed before
# and after, and the CPU figures are the steadier ones.
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QVL3_BUILD_DIR:-build}
[[ $build = /* ]] || build="$root/$build"
kalto3="$build/renderer/kalto3"
gen=${WHOLE_GEN:-$build/bench/compare_scenes}
threads_list=${WHOLE_THREADS:-1 8}
runs=${WHOLE_RUNS:-3}
size=${WHOLE_SIZE:-4096x3072}
depth=${WHOLE_DEPTH:-4}
scene=${WHOLE_SCENE:-E}
w=${size%x*} h=${size#*x}
for tool in "$kalto3" "$gen"; do
  [[ -x $tool ]] || { echo "run.sh: $tool missing" >&2; exit 1; }
done
dir=${WHOLE_DIR:-}
own_dir=0
if [[ -z $dir ]]; then
  dir=$(mktemp -d /tmp/qvl3-whole.XXXXXX)
  own_dir=1
fi
mkdir -p "$dir"
"$gen" "$dir" >/dev/null

# stamp PIDFILE: each status line with the time it came and the CPU clock
# ticks (user + system) kalto3 has used so far, all threads and the main
# thread alone (from /proc). The stamps may lag behind the lines: once the
# process has ended, /proc no longer has it and a line keeps the last ticks
# read, so the ticks never go back. The process's own CPU time is not taken
# from here but from the shell that waited for it (see one_run).
hz=$(getconf CLK_TCK)
stamp() {
  local line pid="" f m cpu=0 main=0
  while IFS= read -r line; do
    [[ -n $pid ]] || pid=$(cat "$1" 2>/dev/null || true)
    [[ -e /proc/$pid/stat ]] || pid=""
    if [[ -n $pid ]] && read -r -a f <"/proc/$pid/stat" 2>/dev/null && read -r -a m <"/proc/$pid/task/$pid/stat" 2>/dev/null; then
      cpu=$((f[13] + f[14])) main=$((m[13] + m[14]))
    fi
    # No process per line: the stamps must keep up with the lines.
    printf '%s %s %s %s\n' "$EPOCHREALTIME" "$cpu" "$main" "$line"
  done
}

# one_run THREADS: prints "wall cpu start read setup lines answer" (wall
# seconds) and "lines_cpu lines_main" (CPU seconds of all threads and of the
# main thread over the lines).
one_run() {
  local threads=$1 work
  work=$(mktemp -d "$dir/run.XXXXXX")
  local tmp="$work/tmp/" home="$work/home/"
  mkdir -p "$tmp" "$home"
  printf 'AUFLOESUNG %s %s\n' "$w" "$h" >"${home}qvl3.cfg"
  cp "$dir/$scene.q3" "${tmp}scene.q3"
  local ratio
  ratio=$(LC_ALL=C awk -v w="$w" -v h="$h" 'BEGIN { printf "%f", w / h }')
  printf '%s\n' "KALTO_DISPLAY_RATIO $ratio
KALTO_LESE_SZENE ${tmp}scene.q3
KALTO_BILD_NAME ${tmp}picture.tif
KALTO_AUFLOESUNG $w $h
KALTO_SCHATTEN 1
KALTO_RAYTRACE_TIEFE $depth
KALTO_ANTIALIAS 0
KALTO_BILD_TYP TIFF24
KALTO_BERECHNE_BILD
KALTO_FERTIG" >"${tmp}bscript.txt"
  printf 'xxxx' >"${tmp}bscript.sem"
  local t0=$EPOCHREALTIME
  # The subshell's only child is kalto3: once it is waited for, the
  # children's line of `times` is its CPU time, all threads, to its exit.
  (
    QVL3="$home" QVL3_HEADLESS=1 QVL3_THREADS=$threads "$kalto3" "$tmp" 2>&1 >/dev/null &
    echo $! >"$work/pid"
    wait $! || true
    times >"$work/times"
  ) | stamp "$work/pid" >"$work/status" &
  local pid=$!
  while [[ ! -e ${tmp}bergeb.sem ]]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      [[ -e ${tmp}bergeb.sem ]] && break
      echo "run.sh: kalto3 ended without an answer" >&2
      cat "$work/status" >&2
      return 1
    fi
    sleep 0.005
  done
  local answered
  answered=$(LC_ALL=C awk -v t="$EPOCHREALTIME" -v t0="$t0" 'BEGIN { printf "%.4f", t - t0 }')
  wait "$pid" || true
  if ! head -1 "${tmp}bergeb.txt" | grep -q '^OK'; then
    echo "run.sh: kalto3: $(cat "${tmp}bergeb.txt")" >&2
    return 1
  fi
  local cpu
  cpu=$(awk 'NR == 2 { n = split($0, t, /[ms ]+/); print t[1] * 60 + t[2] + t[3] * 60 + t[4] }' "$work/times")
  awk -v answered="$answered" -v t0="$t0" -v hz="$hz" -v cpu="$cpu" '
    { $1 -= t0; $2 /= hz; $3 /= hz }
    $4 == "kalto3:" && $5 == "KALTO_DISPLAY_RATIO" && start == "" { start = $1 }
    $4 == "kalto3:" && $5 == "KALTO_LESE_SZENE" { read0 = $1; reading = 1; next }
    reading && $4 == "kalto3:" && $5 ~ /^KALTO_/ { read1 = $1; reading = 0 }
    $4 == "kalto3:" && $5 == "KALTO_BERECHNE_BILD" { setup0 = $1 }
    $4 == "kalto3:" && $5 == "Zeile" && lines0 == "" { lines0 = $1; c0 = $2; m0 = $3 }
    $4 == "kalto3:" && $5 == "Rechenzeit:" { end = $1; c1 = $2; m1 = $3 }
    END {
      if (start == "" || read1 == "" || setup0 == "" || lines0 == "" || end == "") { print "run.sh: status lines missing" > "/dev/stderr"; exit 1 }
      printf "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.2f %.2f\n", answered, cpu, start, read1 - read0, lines0 - setup0, end - lines0, answered - end, c1 - c0, m1 - m0
    }' "$work/status"
  rm -rf "$work"
}

echo "scene $scene at $size, ray depth $depth, TIFF24; median of $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wall seconds (beyond: the wall time less the start), CPU seconds of the process and, over the lines, of all"
echo "threads and of the main thread alone"
printf '%-8s %8s %8s %8s %8s %8s %8s %8s %8s %9s %9s\n' threads wall cpu beyond start read setup lines answer "lines cpu" "main cpu"
declare -A beyond_of
for t in $threads_list; do
  rows=()
  for ((i = 0; i < runs; i++)); do
    rows+=("$(one_run "$t")")
  done
  # The median run by wall time, with its own parts.
  line=$(printf '%s\n' "${rows[@]}" | sort -g | awk -v n="${#rows[@]}" 'NR == int((n + 1) / 2)')
  cpu=$(printf '%s\n' "${rows[@]}" | awk '{ print $2 }' | sort -g | awk -v n="${#rows[@]}" 'NR == int((n + 1) / 2)')
  read -r wall _ start rd setup lines ans lcpu lmain <<<"$line"
  beyond=$(awk -v w="$wall" -v s="$start" 'BEGIN { printf "%.4f", w - s }')
  beyond_of[$t]=$beyond
  printf '%-8s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.2f %9.2f\n' "$t" "$wall" "$cpu" "$beyond" "$start" "$rd" "$setup" "$lines" "$ans" "$lcpu" "$lmain"
done
set -- $threads_list
if (($# >= 2)); then
  first=$1
  shift
  for t in "$@"; do
    awk -v a="${beyond_of[$t]}" -v b="${beyond_of[$first]}" -v t="$t" -v f="$first" 'BEGIN {
      printf "beyond the first look: %s threads take %.2f of %s thread%s time\n", t, (b > 0 ? a / b : 0), f, (f == 1 ? "'"'"'s" : "s'"'"'") }'
  done
fi
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
((own_dir)) && rm -rf "$dir"
exit 0
