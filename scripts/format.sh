#!/usr/bin/env bash
# Formats every C++ file of the project with clang-format (.clang-format at
# the top), or with --check only reports the files that differ (exit 1).
# The generated knot tables are left as their generators write them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v -e "^src/core/KNT_table\.cpp$" -e "^src/core/KNT_homfly_table\.cpp$" -e "^src/core/KNT_linktable_data\.cpp$")
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "not formatted: $f"
      bad=1
    fi
  done
  [ "$bad" = 0 ] && echo "formatting: ${#files[@]} files clean"
  exit "$bad"
fi
clang-format --style=file -i "${files[@]}"
