#!/usr/bin/env bash
# run.sh [SCENE...]: times kalto3 against POV-Ray on the comparison scenes
# (default A A_mesh B C D E F) at 1024x768 and 320x240, one core, one thread,
# and prints a table of the median process CPU time (user + system) of each.
#
# Environment:
#   QVL3_BUILD_DIR  the build holding renderer/kalto3 (default build)
#   COMPARE_GEN     the scene writer (default build/bench/compare_scenes,
#                   else $QVL3_BUILD_DIR/bench/compare_scenes)
#   COMPARE_DIR     folder for the scenes and pictures (default a fresh
#                   /tmp/qvl3-compare.XXXXXX, kept)
#   COMPARE_CPU     the core both renderers are pinned to (default 6)
#   COMPARE_RUNS    runs per measurement, the median is shown (default 3)
#   COMPARE_SIZES   "WxH ..." (default "1024x768 320x240")
#
# kalto3 runs under remote control (command files in a folder of its own),
# on one thread (QVL3_THREADS=1), without antialiasing, with shadows and ray depth 3; cputime.py measures
# the kalto3 process alone, start-up and scene reading included, the
# waiting of this script not. POV-Ray renders with +WT1 -A +Q9 and no
# display. Besides each size, a 1x1 picture of each scene gives each
# renderer's start-up cost (process start, scene read, set-up).
set -euo pipefail
# A failed render inside $(...) ends the whole run, not only its figure.
shopt -s inherit_errexit

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QVL3_BUILD_DIR:-build}
[[ $build = /* ]] || build="$root/$build"
kalto3="$build/renderer/kalto3"
gen=${COMPARE_GEN:-}
if [[ -z $gen ]]; then
  gen="$root/build/bench/compare_scenes"
  [[ -x $gen ]] || gen="$build/bench/compare_scenes"
fi
cpu=${COMPARE_CPU:-6}
runs=${COMPARE_RUNS:-3}
sizes=${COMPARE_SIZES:-1024x768 320x240}
cputime="$root/bench/compare/cputime.py"
for tool in "$kalto3" "$gen" /usr/bin/povray "$cputime"; do
  [[ -x $tool ]] || { echo "run.sh: $tool missing" >&2; exit 1; }
done
dir=${COMPARE_DIR:-$(mktemp -d /tmp/qvl3-compare.XXXXXX)}
mkdir -p "$dir"
scenes=("$@")
((${#scenes[@]})) || scenes=(A A_mesh B C D E F)

"$gen" "$dir" >/dev/null
# kalto3's file of a scene: A's true spheres come in the older object file
# A.con, A_mesh is A.q3 (the balls as triangles), the others their .q3.
q3_of() {
  if [[ -e $dir/$1.con ]]; then echo "$dir/$1.con"; else echo "$dir/${1%_mesh}.q3"; fi
}

# kalto3_cpu SCENE W H PICTURE: renders once and prints "user system".
kalto3_cpu() {
  local scene=$1 w=$2 h=$3 picture=$4
  local work
  work=$(mktemp -d /tmp/qvl3-cmp.XXXXXX)
  local tmp="$work/tmp/" home="$work/home/"
  mkdir -p "$tmp" "$home"
  printf 'AUFLOESUNG %s %s\n' "$w" "$h" >"${home}qvl3.cfg"
  # An older object file brings its material file and a camera file.
  local file=scene.${scene##*.} camera=""
  cp "$scene" "$tmp$file"
  if [[ $scene == *.con ]]; then
    cp "$scene.mat" "$tmp$file.mat"
    cp "${scene%.con}.kam" "${tmp}camera.kam"
    camera="KALTO_LESE_KAMERA ${tmp}camera.kam"
  fi
  # One script, there before kalto3 starts: it finds it at its first look
  # and ends after it, so that little of its time is spent waiting.
  local ratio
  ratio=$(LC_ALL=C awk -v w="$w" -v h="$h" 'BEGIN { printf "%f", w / h }')
  printf '%s\n' "KALTO_DISPLAY_RATIO $ratio
KALTO_LESE_SZENE $tmp$file${camera:+
$camera}
KALTO_BILD_NAME ${tmp}picture.tif
KALTO_AUFLOESUNG $w $h
KALTO_SCHATTEN 1
KALTO_RAYTRACE_TIEFE 3
KALTO_ANTIALIAS 0
KALTO_BILD_TYP TIFF24
KALTO_BERECHNE_BILD
KALTO_FERTIG" >"${tmp}bscript.txt"
  printf 'xxxx' >"${tmp}bscript.sem"
  QVL3="$home" QVL3_HEADLESS=1 QVL3_THREADS=1 taskset -c "$cpu" "$cputime" "$work/time" "$kalto3" "$tmp" >"$work/out" 2>"$work/err" &
  local pid=$!
  while [[ ! -e "${tmp}bergeb.sem" ]]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      [[ -e "${tmp}bergeb.sem" ]] && break
      local status=0
      wait "$pid" || status=$?
      echo "run.sh: kalto3 ended without an answer (status $status)" >&2
      cat "$work/err" >&2
      rm -rf "$work"
      return 1
    fi
    sleep 0.02
  done
  if ! head -1 "${tmp}bergeb.txt" | grep -q '^OK'; then
    echo "run.sh: kalto3: $(cat "${tmp}bergeb.txt")" >&2
    wait "$pid" || true
    rm -rf "$work"
    return 1
  fi
  wait "$pid"
  [[ -z $picture ]] || cp "${tmp}picture.tif" "$picture"
  cat "$work/time"
  rm -rf "$work"
}

# povray_cpu POV W H PICTURE: renders once and prints "user system".
povray_cpu() {
  local pov=$1 w=$2 h=$3 picture=$4 t
  t=$(mktemp /tmp/qvl3-cmp-time.XXXXXX)
  (cd "$dir" && taskset -c "$cpu" "$cputime" "$t" /usr/bin/povray +I"$pov" +O"${picture:-/dev/null}" \
    +W"$w" +H"$h" -A +FN File_Gamma=1.0 -D -V +WT1 +Q9 -GA >/dev/null 2>"$t.err") || {
    echo "run.sh: povray failed on $pov:" >&2
    tail -5 "$t.err" >&2
    rm -f "$t" "$t.err"
    return 1
  }
  cat "$t"
  rm -f "$t" "$t.err"
}

# median CMD...: runs CMD $runs times (the first keeps its picture) and
# prints the median of user + system.
median() {
  local fn=$1 src=$2 w=$3 h=$4 picture=$5 i
  local -a all=()
  local out
  for ((i = 0; i < runs; i++)); do
    out=$("$fn" "$src" "$w" "$h" "$picture")
    all+=("$(awk '{ printf "%.4f", $1 + $2 }' <<<"$out")")
    picture=""
  done
  printf '%s\n' "${all[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "scenes and pictures in $dir; core $cpu; median of $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "CPU seconds (user + system); 1x1: the same scene at one pixel, the start-up cost"
printf '%-7s %-9s %9s %9s %6s %9s %9s %9s %9s\n' scene size kalto3 povray ratio "k3 1x1" "pov 1x1" "k3 -1x1" "pov -1x1"
fit_lines=()
for scene in "${scenes[@]}"; do
  q3=$(q3_of "$scene")
  k1=$(median kalto3_cpu "$q3" 1 1 "")
  p1=$(median povray_cpu "$dir/$scene.pov" 1 1 "")
  fits=()
  for size in $sizes; do
    w=${size%x*} h=${size#*x}
    k=$(median kalto3_cpu "$q3" "$w" "$h" "$dir/${scene}_${size}_kalto3.tif")
    p=$(median povray_cpu "$dir/$scene.pov" "$w" "$h" "$dir/${scene}_${size}_povray.png")
    awk -v s="$scene" -v z="$size" -v k="$k" -v p="$p" -v k1="$k1" -v p1="$p1" 'BEGIN {
      printf "%-7s %-9s %9.3f %9.3f %6.2f %9.3f %9.3f %9.3f %9.3f\n", s, z, k, p, (p > 0 ? k / p : 0), k1, p1, k - k1, p - p1 }'
    fits+=("$((w * h)) $k $p")
  done
  # Over two sizes, time = fixed + pixels x per pixel: the fixed part holds
  # what a 1x1 picture does not (the nested grids kalto3 builds as the rays
  # first reach them).
  if ((${#fits[@]} == 2)); then
    fit_lines+=("$(printf '%s\n' "${fits[@]}" | awk -v s="$scene" '{ n[NR] = $1; k[NR] = $2; p[NR] = $3 } END {
      if (n[1] == n[2]) exit
      kb = (k[1] - k[2]) / (n[1] - n[2]); pb = (p[1] - p[2]) / (n[1] - n[2])
      printf "%-7s %12.3f %12.3f %12.3f %12.3f", s, k[1] - kb * n[1], kb * 1e6, p[1] - pb * n[1], pb * 1e6 }')")
  fi
done
if ((${#fit_lines[@]})); then
  echo "fit over the two sizes: fixed s and s per million pixels"
  printf '%-7s %12s %12s %12s %12s\n' scene "k3 fixed" "k3 s/Mpx" "pov fixed" "pov s/Mpx"
  printf '%s\n' "${fit_lines[@]}"
fi
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
