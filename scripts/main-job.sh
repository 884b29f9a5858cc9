#!/usr/bin/env bash
# The main job: build the suite, write the sample scene and render it with
# kalto3 under remote control, exactly as the modeler drives it: start the
# renderer with the temporary directory as its only argument, send
# "KALTO_HUHU" through bscript.txt/bscript.sem, wait for the answer, send the
# render script, wait for the picture, then send "KALTO_FERTIG".
# The picture ends up in out/sample.tif.
#
# Environment: QVL3_MAIN_JOB_TIMEOUT (seconds to wait for the render,
# default 600); QVL3_BUILD_DIR (default build); QVL3_JOBS (parallel build
# jobs, default all processors); QVL3_HEADLESS is set to 1 unless given.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

render_timeout=${QVL3_MAIN_JOB_TIMEOUT:-600}
width=640
height=480
# The modeler sends the picture's width-to-height ratio (divided by the
# display correction, 1 here) so the picture is not stretched.
ratio=$(LC_ALL=C awk -v w="$width" -v h="$height" 'BEGIN { printf "%f", w / h }')

build=${QVL3_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${QVL3_JOBS:-$(nproc)}"
build=$(cd "$build" && pwd)

kalto3="$build/renderer/kalto3"
sample_scene="$build/examples/sample_scene"
for exe in "$kalto3" "$sample_scene"; do
  if [[ ! -x $exe ]]; then
    echo "main-job: $exe was not built" >&2
    exit 1
  fi
done

# The renderer's command line is split at blanks and commas, so the
# temporary directory may hold neither; mktemp under /tmp gives such a name.
work=$(mktemp -d /tmp/qvl3-main-job.XXXXXX)
tmp="$work/tmp/"
home="$work/home/"
mkdir -p "$tmp" "$home"
case "$tmp" in
  *[\ ,]*) echo "main-job: temporary directory $tmp holds a blank or a comma" >&2; exit 1 ;;
esac

kalto_pid=""
cleanup() {
  if [[ -n $kalto_pid ]] && kill -0 "$kalto_pid" 2>/dev/null; then
    kill "$kalto_pid" 2>/dev/null || true
    wait "$kalto_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The suite's home directory with its configuration file, which the
# renderer reads at start-up.
cat >"${home}qvl3.cfg" <<EOF
; Quarvel 3.0 configuration for the main job
AUFLOESUNG $width $height
EOF

scene="${tmp}sample.q3"
picture="${tmp}sample.tif"
"$sample_scene" "$scene"

# Stale communication files would be taken for answers.
rm -f "${tmp}bscript.txt" "${tmp}bscript.sem" "${tmp}bergeb.txt" "${tmp}bergeb.sem"

# Sends one script: the text into bscript.txt, then "xxxx" into bscript.sem.
send() {
  printf '%s\n' "$1" >"${tmp}bscript.txt"
  printf 'xxxx' >"${tmp}bscript.sem"
}

# Waits up to $1 seconds for bergeb.sem; then sets answer_word and
# answer_message from bergeb.txt and deletes both answer files. 1 on
# time-out or when the renderer has ended without an answer.
answer_word=""
answer_message=""
wait_answer() {
  local limit=$1 start=$SECONDS
  while [[ ! -e "${tmp}bergeb.sem" ]]; do
    if ! kill -0 "$kalto_pid" 2>/dev/null; then
      # One last look: the answer may have come just before the end.
      [[ -e "${tmp}bergeb.sem" ]] && break
      echo "main-job: kalto3 ended without an answer" >&2
      return 1
    fi
    if (( SECONDS - start >= limit )); then
      echo "main-job: kalto3 gave no answer within $limit seconds" >&2
      return 1
    fi
    sleep 0.2
  done
  answer_word=""
  answer_message=""
  if [[ -e "${tmp}bergeb.txt" ]]; then
    { IFS= read -r answer_word || true; IFS= read -r answer_message || true; } <"${tmp}bergeb.txt"
  fi
  rm -f "${tmp}bergeb.sem" "${tmp}bergeb.txt"
  return 0
}

# Waits for an answer and fails the job on anything but "OK".
expect_ok() {
  local what=$1 limit=$2
  if ! wait_answer "$limit"; then
    echo "main-job: $what failed" >&2
    [[ -s "${work}/kalto3.err" ]] && sed 's/^/kalto3: /' "${work}/kalto3.err" >&2
    exit 1
  fi
  case "$answer_word" in
    ERROR*)
      echo "main-job: $what: kalto3 reports: ${answer_message}" >&2
      exit 1 ;;
    ABBRUCH*)
      echo "main-job: $what: kalto3 was aborted" >&2
      exit 1 ;;
  esac
}

# Started as the modeler starts it: program, blank, temporary directory.
QVL3="$home" QVL3_HEADLESS="${QVL3_HEADLESS:-1}" "$kalto3" "$tmp" \
  >"${work}/kalto3.out" 2>"${work}/kalto3.err" &
kalto_pid=$!

send "KALTO_HUHU"
expect_ok "KALTO_HUHU" 20

echo "main-job: rendering the sample scene at ${width}x${height} ..."
send "KALTO_DISPLAY_RATIO $ratio
KALTO_LESE_SZENE $scene
KALTO_BILD_NAME $picture
KALTO_AUFLOESUNG $width $height
KALTO_SCHATTEN 1
KALTO_RAYTRACE_TIEFE 6
KALTO_ANTIALIAS 2
KALTO_BILD_TYP TIFF24
KALTO_BERECHNE_BILD"
expect_ok "rendering" "$render_timeout"

send "KALTO_FERTIG"
expect_ok "KALTO_FERTIG" 10
# The renderer ends by itself after "KALTO_FERTIG".
for _ in $(seq 1 50); do
  kill -0 "$kalto_pid" 2>/dev/null || break
  sleep 0.2
done
wait "$kalto_pid" 2>/dev/null || true
kalto_pid=""

if [[ ! -s $picture ]]; then
  echo "main-job: kalto3 answered OK but wrote no picture $picture" >&2
  exit 1
fi
mkdir -p out
mv -f "$picture" out/sample.tif
echo "The sample scene is rendered: $root/out/sample.tif"
