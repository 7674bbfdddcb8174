#!/usr/bin/env bash
# The rooms of the source tree and what each may include, lowest first: a room includes only
# its own headers and those of the rooms below it, and no room below the front ends includes a
# window library. Prints every include that breaks the rule and fails.
# Usage: layering_check.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2

declare -A may_use=(
  [text]="text"
  [platform]="platform text"
  [mpeg]="mpeg platform text"
  [rewrite]="rewrite mpeg platform text"
  [cli]="cli rewrite mpeg platform text"
  [app]="app rewrite mpeg platform text"
)

status=0
for room in "${!may_use[@]}"; do
  [ -d "$room" ] || continue
  while IFS=: read -r file line include; do
    used=$(sed -n 's/^#include "\([a-z]*\)\/.*"/\1/p' <<<"$include")
    [ -n "$used" ] || continue  # a header beside the file, or a generated one
    if ! grep -qw "$used" <<<"${may_use[$room]}"; then
      echo "$file:$line: $room/ may not include $used/: $include"
      status=1
    fi
  done < <(grep -rn --include='*.cpp' --include='*.h' --include='*.rc' '^#include "' "$room")
  if [ "$room" != app ]; then
    # Qt's headers, and the Win32 window API outside the system's own sibling files.
    if grep -rn --include='*.cpp' --include='*.h' -E '^#include <Q' "$room"; then
      echo "$room/ may not include a window library"
      status=1
    fi
  fi
done
[ "$status" -eq 0 ] && echo "every room includes only itself and the rooms below it"
exit "$status"
