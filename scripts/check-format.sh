#!/usr/bin/env bash
# check-format.sh: checks every tracked C/C++ file of the tree against the
# style in .clang-format without changing it; lists the files that differ
# and ends with status 1 if there are any.
#
# Environment: CLANG_FORMAT (the program to run, default clang-format);
# QVL3_JOBS (clang-format processes at once, default all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format.sh: $clang_format not found (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# Starting clang-format costs far more than checking a file, so each
# process takes a batch of files (QVL3_JOBS batches at once). Without
# --Werror a file that differs is a warning naming it ("FILE:LINE:COLUMN:
# warning: code should be clang-formatted") and the status stays 0; a
# batch that ends otherwise (a file it cannot read, a crash) has each of
# its files checked alone, and a file that fails alone counts as differing.
# Each warning is followed by the source line it is about and a line with a
# caret: those two are skipped, so that a quoted line of source that looks
# like a warning never adds a name; and only names of the batch count.
jobs=${QVL3_JOBS:-$(nproc)}
total=$(git ls-files -- '*.cpp' '*.h' '*.c' | wc -l)
per_batch=$(((total + jobs - 1) / jobs))
((per_batch <= 64)) || per_batch=64
((per_batch >= 1)) || per_batch=1
# shellcheck disable=SC2016
check_batch='
  out=$("$0" --dry-run "$@" 2>&1 >/dev/null) && status=0 || status=$?
  if [ "$status" -ne 0 ]; then
    for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done
    exit 0
  fi
  printf "%s\n" "$out" | awk "
    skip > 0 { skip--; next }
    match(\$0, /:[0-9]+:[0-9]+: warning: code should be clang-formatted/) { print substr(\$0, 1, RSTART - 1); skip = 2 }" |
    sort -u | while IFS= read -r name; do
      for f; do
        if [ "$f" = "$name" ]; then echo "$f"; break; fi
      done
    done'
list=$(git ls-files -z -- '*.cpp' '*.h' '*.c' |
  xargs -0 -r -n "$per_batch" -P "$jobs" sh -c "$check_batch" "$clang_format" |
  sort -u)
failing=0
if [[ -n $list ]]; then
  failing=$(printf '%s\n' "$list" | wc -l)
  printf '%s\n' "$list" | sed 's/^/not formatted: /'
fi

if ((failing > 0)); then
  echo "check-format.sh: $failing of $total files differ from .clang-format (clang-format -i FILE formats one)" >&2
  exit 1
fi
echo "check-format.sh: all $total files follow .clang-format"
