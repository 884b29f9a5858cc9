#!/usr/bin/env bash
# test_render.sh RENDER_SH BUILD_DIR SAMPLE_SCENE BEISPIEL_Q3
# Renders three scenes (one textured) to TIFF and JPEG through render.sh and
# checks the pictures' kind and size, that of the sample scene against
# kalto3's render in the build's ready home, and the lens flares in the sky
# of the effects scene; a textured scene finds its texture
# through the home it lies in; then the starts it must refuse, each with its
# message, a non-zero status and no picture left behind, and a render that
# outlasts the time-out; nothing put beside the picture is written through.
set -uo pipefail
render=$1 build=$2 sample_scene=$3 beispiel=$4
effekte=$(dirname -- "$beispiel")/effekte.q3
work=$(mktemp -d /tmp/qvl3-render-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export QVL3_BUILD_DIR=$build
unset QVL3

"$sample_scene" --klein "$work/klein.q3" >/dev/null || fail "sample_scene --klein"

# The first bytes of each picture kind; the size is read from the file by
# ImageMagick when it is there.
magic_of() { od -An -tx1 -N4 "$1" | tr -d ' \n'; }
# scene, picture, width, height, first bytes
while read -r scene picture w h magic; do
  out="$work/$picture"
  if ! bash "$render" "$scene" "$out" "$w" "$h" >"$work/log" 2>&1; then
    fail "render.sh $scene $picture: $(cat "$work/log")"
    continue
  fi
  [[ $(magic_of "$out") == "$magic"* ]] || fail "$picture is not the expected kind: $(magic_of "$out")"
  if command -v identify >/dev/null; then
    size=$(identify -format '%w %h' "$out" 2>/dev/null)
    [[ $size == "$w $h" ]] || fail "$picture is $size, not $w $h"
  fi
done <<EOF2
$beispiel beispiel.tif 160 120 49492a00
$beispiel beispiel.jpg 160 120 ffd8ff
$effekte effekte.tif 160 120 49492a00
$work/klein.q3 klein.tif 96 72 49492a00
$work/klein.q3 klein.jpeg 96 72 ffd8ff
EOF2

# Without QVL3 the temporary home gives kalto3 the ready home's settings:
# the sample scene comes out as kalto3 renders it in the build's ready
# home, pixel for pixel (the files themselves differ in their names).
if ! QVL3="$build/renderer/" bash "$render" "$beispiel" "$work/bereit.tif" 160 120 >"$work/log" 2>&1; then
  fail "render.sh in the ready home: $(cat "$work/log")"
elif ! command -v compare >/dev/null; then
  fail "ImageMagick's compare is missing (bash scripts/install-deps.sh installs it)"
elif ! compare -metric AE "$work/beispiel.tif" "$work/bereit.tif" null: 2>"$work/log"; then
  fail "render.sh's picture of beispiel.q3 differs from the ready home's in $(cat "$work/log") pixels"
fi

# The top fifth of a picture is sky, one plain colour, unless lens flares
# lie over it: effekte.q3's sun stands in sight and its flares show there.
top_colours() { convert "$1" -crop 160x24+0+0 +repage -unique-colors -format %w info: 2>/dev/null; }
if command -v convert >/dev/null; then
  [[ $(top_colours "$work/beispiel.tif") == 1 ]] || fail "beispiel.q3's sky is not one colour: $(top_colours "$work/beispiel.tif")"
  colours=$(top_colours "$work/effekte.tif")
  ((${colours:-0} > 20)) || fail "effekte.q3's sky shows no lens flares (${colours:-no} colours)"
fi

# Refused starts (and the help): status, a text of the message, arguments.
check_refused() {
  local status=$1 text=$2
  shift 2
  bash "$render" "$@" >"$work/log" 2>&1
  local got=$?
  [[ $got == "$status" ]] || fail "render.sh $*: status $got, not $status"
  grep -qF -- "$text" "$work/log" || fail "render.sh $*: no \"$text\" in: $(cat "$work/log")"
}
check_refused 2 "Aufruf: render.sh" "$beispiel"
check_refused 0 "Aufruf: render.sh" --help
check_refused 2 "Aufruf: render.sh" --gross "$work/a.tif"
check_refused 2 "Aufruf: render.sh" "$beispiel" "$work/a.tif" 640
check_refused 2 "Bild-Typ" "$beispiel" "$work/a.gif"
check_refused 1 "nicht da" "$work/gibt_es_nicht.q3" "$work/b.tif"
check_refused 1 "nicht zu beschreiben" "$beispiel" "$work/kein_ordner/c.tif"
# A file that is no scene: kalto3's reason comes through, and no picture.
printf 'kein Szenen-File\n' >"$work/kaputt.q3"
check_refused 1 "kalto3 reports" "$work/kaputt.q3" "$work/d.tif"
for p in a.tif a.gif b.tif d.tif; do
  [[ ! -e $work/$p ]] || fail "$p was left behind"
done
ls "$work" | grep -q '\.part' && fail "a half-copied picture was left behind"

# What someone put beside the picture under a name its copy could take (a
# link to a file elsewhere, a pipe, a folder) is never written through nor
# waited on. The shell that puts it there under the name made of its own
# process number becomes render.sh by exec, so that name is the script's.
printf 'draussen\n' >"$work/draussen"
for kind in link pipe folder; do
  out="$work/gepflanzt_$kind.tif"
  # shellcheck disable=SC2016
  timeout 60 bash -c '
    side="$1.part$$"
    case $2 in link) ln -s "$3" "$side" ;; pipe) mkfifo "$side" ;; folder) mkdir "$side" ;; esac
    exec bash "$4" "$5" "$1" 96 72' _ "$out" "$kind" "$work/draussen" "$render" "$work/klein.q3" >"$work/log" 2>&1
  status=$?
  [[ $status == 0 ]] || fail "render.sh beside a $kind: status $status: $(cat "$work/log")"
  [[ $(cat "$work/draussen") == draussen ]] || fail "render.sh wrote through a $kind beside the picture"
  [[ -f $out && ! -L $out && $(magic_of "$out") == 49492a00* ]] || fail "no picture of its own beside a $kind"
done

# A textured scene without QVL3 finds its texture in the texture folder of
# the home it lies in, also with a build that has no ready home; the same
# scene outside any home is refused there, with no picture.
mkdir -p "$work/bare_build/renderer" "$work/heim/szenen" "$work/heim/texturen" "$work/lose"
ln -s "$build/renderer/kalto3" "$work/bare_build/renderer/kalto3"
cp "$effekte" "$work/heim/szenen/" && cp "$effekte" "$work/lose/"
cp "$build/renderer/texturen/"* "$work/heim/texturen/"
if ! QVL3_BUILD_DIR="$work/bare_build" bash "$render" "$work/heim/szenen/effekte.q3" "$work/heim.tif" 96 72 \
  >"$work/log" 2>&1; then
  fail "render.sh on a scene in a home with textures: $(cat "$work/log")"
fi
[[ -s $work/heim.tif ]] || fail "no picture of the scene in a home with textures"
QVL3_BUILD_DIR="$work/bare_build" bash "$render" "$work/lose/effekte.q3" "$work/lose.tif" 96 72 >"$work/log" 2>&1
status=$?
[[ $status != 0 ]] || fail "render.sh rendered a textured scene with no texture folder to look in"
[[ ! -e $work/lose.tif ]] || fail "a picture was left for a scene whose texture is missing"

# A home of one's own made by the README's command, run from a clone's
# folder whose build/ is this build, as the README says: effekte.q3 in the
# build's ready home finds its texture through it.
readme=$(dirname -- "$render")/../README.md
own=$(grep -m1 "^    mkdir -p ~/qvl3 && printf " "$readme" | sed 's/^    //')
if [[ -z $own ]]; then
  fail "no command for a home of one's own in $readme"
else
  mkdir -p "$work/eigen" "$work/klon"
  ln -s "$build" "$work/klon/build"
  (cd "$work/klon" && HOME=$work/eigen bash -c "$own") || fail "the README's home command: $own"
  if ! QVL3="$work/eigen/qvl3/" bash "$render" "$effekte" "$work/eigen.tif" 96 72 >"$work/log" 2>&1; then
    fail "render.sh on effekte.q3 in a home of one's own: $(cat "$work/log")"
  fi
fi

# The time-out fires while kalto3 still renders a large picture: the script ends kalto3 and itself with a non-zero status, within 5
# seconds of the time-out, and leaves no picture. A time-out of 0 fires
# before kalto3 has even picked the script up (it looks once a second); one
# of 1 second fires before or during the render. kalto3 is known by its
# home, a folder of this test only.
mkdir -p "$work/zeit_home"
printf 'AUFLOESUNG 2048 1536\n' >"$work/zeit_home/qvl3.cfg"
kalto_of_this_test() { grep -lsF "QVL3=$work/zeit_home/" /proc/[0-9]*/environ 2>/dev/null; }
now() { date +%s.%N; }
for limit in 0 1 1; do
  QVL3="$work/zeit_home/" QVL3_RENDER_TIMEOUT=$limit timeout 60 bash "$render" "$beispiel" "$work/zeit.tif" \
    2048 1536 >"$work/log" 2>&1 &
  script_pid=$!
  timed_out=""
  while kill -0 "$script_pid" 2>/dev/null; do
    if [[ -z $timed_out ]] && grep -qF "gave no answer within $limit seconds" "$work/log"; then
      timed_out=$(now)
    fi
    sleep 0.05
  done
  wait "$script_pid"
  status=$?
  ended=$(now)
  [[ $status != 0 && $status != 124 ]] || fail "render.sh after a time-out of $limit s: status $status: $(cat "$work/log")"
  if [[ -z $timed_out ]]; then
    fail "no time-out message (limit $limit s) in: $(cat "$work/log")"
  elif awk -v a="$timed_out" -v b="$ended" 'BEGIN { exit !(b - a >= 5) }'; then
    fail "render.sh took $(awk -v a="$timed_out" -v b="$ended" 'BEGIN { printf "%.1f", b - a }') s to end after its time-out of $limit s"
  fi
  grep -qF "did not end" "$work/log" && fail "kalto3 did not end on its SIGTERM (limit $limit s): $(cat "$work/log")"
  left=$(kalto_of_this_test)
  if [[ -n $left ]]; then
    fail "kalto3 still runs after the time-out of $limit s"
    for f in $left; do
      pid=${f#/proc/}
      kill -KILL "${pid%/environ}" 2>/dev/null
    done
  fi
  [[ ! -e $work/zeit.tif ]] || fail "a picture was left after the time-out of $limit s"
done

exit $((failures > 0))
