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
  [demux]="demux mpeg platform text"
  [operation]="operation demux mpeg platform text"
  [analysis]="analysis operation demux mpeg platform text"
  [journal]="journal analysis operation demux mpeg platform text"
  [conversion]="conversion journal analysis operation demux mpeg platform text"
  [cli]="cli conversion journal analysis operation demux mpeg platform text"
  [app]="app conversion journal analysis operation demux mpeg platform text"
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

# The windows of each toolkit, by the name of their files: the main window with its About
# window (one design, reaching each other through Form1 and Form2), and the edit window. No file
# but start-up (main.cpp) belongs to or includes the files of more than one: the windows reach
# each other through their toolkit-free logic, and main.cpp makes them.
declare -A window_of=([Unit1]=main [Unit2]=main [edit_window]=edit)
for toolkit in app/qt app/win32; do
  [ -d "$toolkit" ] || continue
  for file in "$toolkit"/*.cpp "$toolkit"/*.h; do
    [ "$(basename "$file")" != main.cpp ] || continue
    own=$(basename "${file%.*}")
    windows=${window_of[$own]:-}
    while IFS=: read -r line include; do
      used=$(sed -n 's/^#include "app\/[a-z0-9]*\/\([A-Za-z0-9_]*\)\.h"/\1/p' <<<"$include")
      [ -n "$used" ] || continue
      window=${window_of[$used]:-}
      [ -n "$window" ] || continue
      if [ -n "$windows" ] && [ "$window" != "$windows" ]; then
        echo "$file:$line: only main.cpp may reach both the $windows and the $window window: $include"
        status=1
      fi
      windows=$window
    done < <(grep -n '^#include "app/' "$file")
  done
done
[ "$status" -eq 0 ] && echo "every room includes only itself and the rooms below it, and no window another's files"
exit "$status"
