#!/usr/bin/env bash
# A build that changes no input leaves the staged disk and the programs'
# home as they are: the files of both keep their times across a build of
# the two targets. Arguments: the build folder.
set -euo pipefail
build=$1
files=(disk/inst.txt disk/kalto3 disk/szenen/beispiel.q3 disk/texturen/schach.bmp disk/hilfe/help_ind.txt
  renderer/szenen/beispiel.q3 renderer/szenen/effekte.q3 renderer/texturen/schach.tif renderer/hilfe/help_ind.txt)
times() { (cd "$build" && stat -c '%n %y' "${files[@]}"); }
cmake --build "$build" --target disk modeler_home > /dev/null
before=$(times)
cmake --build "$build" --target disk modeler_home
after=$(times)
if [ "$before" != "$after" ]; then
  echo "rewritten by a build that changed nothing:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
