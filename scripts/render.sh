#!/usr/bin/env bash
# render.sh SCENE PICTURE [WIDTH HEIGHT]: renders a scene file with kalto3
# under remote control, as the modeler drives it, into PICTURE (its type
# from the name's ending: .tif/.tiff TIFF24, .jpg/.jpeg JPEG, .iff IFF24,
# .rgb RGB); 640 x 480 unless given.
#
# The exchange: kalto3 is started with a temporary folder as its only
# argument; a script is the text in bscript.txt, handed over by creating
# bscript.sem; kalto3 runs it, deletes both and answers with bergeb.txt
# (first line OK, ERROR or ABBRUCH, then the message) and bergeb.sem.
# KALTO_HUHU asks whether it is there, KALTO_FERTIG ends it.
#
# Environment: QVL3_BUILD_DIR (default build, the build holding kalto3);
# QVL3 (the home with qvl3.cfg; default a fresh one with the settings of
# the ready home's template, the resolution and the texture folders of
# the scene's home and of the build's ready home); QVL3_RENDER_TIMEOUT (seconds to wait for the picture,
# default 600); QVL3_HEADLESS is set to 1 unless given.
set -euo pipefail

usage_line="Aufruf: render.sh SZENE BILD [BREITE HOEHE]  (BILD: .tif, .jpg, .iff oder .rgb)"
usage() {
  echo "$usage_line" >&2
  exit 2
}

if [[ $# -eq 1 && ($1 == -h || $1 == --help) ]]; then
  echo "$usage_line"
  exit 0
fi
[[ $# -eq 2 || $# -eq 4 ]] || usage
[[ $1 != -* && $2 != -* ]] || usage
scene_arg=$1
picture_arg=$2
width=${3:-640}
height=${4:-480}
[[ $width =~ ^[1-9][0-9]*$ && $height =~ ^[1-9][0-9]*$ ]] || usage

case "${picture_arg,,}" in
  *.tif | *.tiff) type=TIFF24 ;;
  *.jpg | *.jpeg) type=JPEG ;;
  *.iff) type=IFF24 ;;
  *.rgb) type=RGB ;;
  *) echo "render.sh: Bild-Typ von $picture_arg unbekannt (.tif, .jpg, .iff oder .rgb)" >&2; exit 2 ;;
esac

if [[ ! -f $scene_arg || ! -r $scene_arg ]]; then
  echo "render.sh: Szene $scene_arg nicht da" >&2
  exit 1
fi
picture_dir=$(dirname -- "$picture_arg")
if [[ ! -d $picture_dir || ! -w $picture_dir ]]; then
  echo "render.sh: Verzeichnis $picture_dir nicht zu beschreiben" >&2
  exit 1
fi
scene=$(cd "$(dirname -- "$scene_arg")" && pwd)/$(basename -- "$scene_arg")
picture=$(cd "$picture_dir" && pwd)/$(basename -- "$picture_arg")

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QVL3_BUILD_DIR:-build}
[[ $build = /* ]] || build="$root/$build"
kalto3="$build/renderer/kalto3"
if [[ ! -x $kalto3 ]]; then
  echo "render.sh: $kalto3 not built (cmake --build $build --target kalto3)" >&2
  exit 1
fi
render_timeout=${QVL3_RENDER_TIMEOUT:-600}
home_template="$root/modeler/qvl3.cfg.in"

# kalto3 splits its command line at blanks and commas, so the temporary
# folder holds neither; mktemp under /tmp gives such a name. The scene is
# read from and the picture written into it too, and the picture is moved
# to its place only when kalto3 reports it done.
work=$(mktemp -d /tmp/qvl3-render.XXXXXX)
tmp="$work/tmp/"
mkdir -p "$tmp"
ext=${picture##*.}
kalto_pid=""
# Ends kalto3 when it is still there: asked with SIGTERM first (kalto3
# ends on it whatever it is doing, within a second or so: a render stops
# and drops its picture), killed when it has not ended 3 seconds later, so
# that the script and kalto3 are gone within 5 seconds of a time-out.
stop_kalto() {
  [[ -n $kalto_pid ]] || return 0
  if kill -0 "$kalto_pid" 2>/dev/null; then
    kill "$kalto_pid" 2>/dev/null || true
    for _ in $(seq 1 15); do
      kill -0 "$kalto_pid" 2>/dev/null || break
      sleep 0.2
    done
    if kill -0 "$kalto_pid" 2>/dev/null; then
      echo "render.sh: kalto3 did not end within 3 seconds of SIGTERM: killed" >&2
      kill -KILL "$kalto_pid" 2>/dev/null
    fi
  fi
  wait "$kalto_pid" 2>/dev/null || true
  kalto_pid=""
}
cleanup() {
  stop_kalto
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cp -- "$scene" "${tmp}scene.q3"
work_picture="${tmp}picture.$ext"

home=${QVL3:-}
if [[ -z $home ]]; then
  home="$work/home/"
  mkdir -p "$home"
  # The settings of the home the build makes beside the programs, from its
  # template: the renderer's (antialiasing threshold, object cache, list
  # limit) give the same picture as there. The lines naming the build's
  # own folders (placeholders in the template) are left out.
  if [[ ! -r $home_template ]]; then
    echo "render.sh: $home_template nicht da" >&2
    exit 1
  fi
  {
    grep -v '@' "$home_template"
    grep -qx "AUFLOESUNG $width $height" "$home_template" || printf 'AUFLOESUNG %s %s\n' "$width" "$height"
    # Textures are found in the texture folder of the home the scene lies in
    # (a scene in HOME/szenen/ looks in HOME/texturen/) and in that of the
    # build's ready home.
    for textures in "$(dirname -- "$scene")/../texturen" "$build/renderer/texturen"; do
      if [[ -d $textures ]]; then
        printf 'TEXTUR_PFAD %s/\n' "$(cd "$textures" && pwd)"
      fi
    done
  } >"${home}qvl3.cfg"
fi

# Sends one script: the text into bscript.txt, then bscript.sem.
send() {
  printf '%s\n' "$1" >"${tmp}bscript.txt"
  printf 'xxxx' >"${tmp}bscript.sem"
}

# Waits up to $1 seconds for bergeb.sem, reads bergeb.txt into
# answer_word and answer_message and deletes both. 1 on time-out or when
# kalto3 has ended without an answer.
answer_word=""
answer_message=""
wait_answer() {
  local limit=$1 start=$SECONDS
  while [[ ! -e "${tmp}bergeb.sem" ]]; do
    if ! kill -0 "$kalto_pid" 2>/dev/null; then
      [[ -e "${tmp}bergeb.sem" ]] && break
      echo "render.sh: kalto3 ended without an answer" >&2
      return 1
    fi
    if ((SECONDS - start >= limit)); then
      echo "render.sh: kalto3 gave no answer within $limit seconds" >&2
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
}

# Waits for an answer; anything but OK ends the script with kalto3's reason.
expect_ok() {
  local what=$1 limit=$2
  if ! wait_answer "$limit"; then
    echo "render.sh: $what failed" >&2
    [[ -s "$work/kalto3.err" ]] && sed 's/^/kalto3: /' "$work/kalto3.err" >&2
    exit 1
  fi
  case "$answer_word" in
    ERROR*) echo "render.sh: $what: kalto3 reports: $answer_message" >&2; exit 1 ;;
    ABBRUCH*) echo "render.sh: $what: kalto3 was aborted" >&2; exit 1 ;;
  esac
}

QVL3="$home" QVL3_HEADLESS="${QVL3_HEADLESS:-1}" "$kalto3" "$tmp" \
  >"$work/kalto3.out" 2>"$work/kalto3.err" &
kalto_pid=$!

send "KALTO_HUHU"
expect_ok "KALTO_HUHU" 20

# The modeler sends the picture's width-to-height ratio (divided by the
# display correction, 1 here) so that the picture is not stretched.
ratio=$(LC_ALL=C awk -v w="$width" -v h="$height" 'BEGIN { printf "%f", w / h }')
echo "render.sh: rendering $scene_arg at ${width}x${height} ..."
send "KALTO_DISPLAY_RATIO $ratio
KALTO_LESE_SZENE ${tmp}scene.q3
KALTO_BILD_NAME $work_picture
KALTO_AUFLOESUNG $width $height
KALTO_SCHATTEN 1
KALTO_RAYTRACE_TIEFE 6
KALTO_ANTIALIAS 2
KALTO_BILD_TYP $type
KALTO_BERECHNE_BILD"
expect_ok "rendering" "$render_timeout"

send "KALTO_FERTIG"
expect_ok "KALTO_FERTIG" 10
for _ in $(seq 1 50); do
  kill -0 "$kalto_pid" 2>/dev/null || break
  sleep 0.2
done
stop_kalto

if [[ ! -s $work_picture ]]; then
  echo "render.sh: kalto3 answered OK but wrote no picture" >&2
  exit 1
fi
# Copied beside its place first, so that no half-copied picture ever
# carries the name. The file beside it is made new under a name nobody can
# have put a link or a pipe under (mktemp creates it exclusively), then
# given the modes a new file gets.
if ! part=$(mktemp -- "$picture.part.XXXXXXXX"); then
  echo "render.sh: $picture nicht zu schreiben" >&2
  exit 1
fi
if ! cat -- "$work_picture" >"$part" || ! chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$part" ||
  ! mv -f -- "$part" "$picture"; then
  rm -f -- "$part"
  echo "render.sh: $picture nicht zu schreiben" >&2
  exit 1
fi
echo "render.sh: $picture written"
