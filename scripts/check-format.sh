#!/usr/bin/env bash
# check-format.sh: checks every tracked C/C++ file of the tree against the
# style in .clang-format without changing it; lists the files that differ
# and ends with status 1 if there are any.
#
# Environment: CLANG_FORMAT (the program to run, default clang-format);
# QVL3_JOBS (files checked at once, default all processors).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format.sh: $clang_format not found (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi

# The files are checked in parallel (QVL3_JOBS, default all processors);
# each one that differs is printed by name.
total=$(git ls-files -- '*.cpp' '*.h' '*.c' | wc -l)
list=$(git ls-files -z -- '*.cpp' '*.h' '*.c' |
  xargs -0 -r -n 16 -P "${QVL3_JOBS:-$(nproc)}" sh -c \
    'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$clang_format" |
  sort)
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
