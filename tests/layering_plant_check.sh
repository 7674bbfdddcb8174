#!/usr/bin/env bash
# The layering check catches what it is for: in a copy of the lower rooms, the file layer made to
# include the engine must be named, and the check must fail.
# Usage: layering_plant_check.sh SOURCE_DIR
set -uo pipefail
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$1/text" "$1/platform" "$1/mpeg" "$tree"
echo '#include "rewrite/restore.h"' >>"$tree/platform/errors.cpp"
echo '#include <QWidget>' >>"$tree/mpeg/pass_reader.cpp"
output=$(bash "$(dirname "$0")/layering_check.sh" "$tree")
status=$?
echo "$output"
[ "$status" -ne 0 ] && grep -q 'platform/errors.cpp:.*platform/ may not include rewrite/' <<<"$output" &&
  grep -q 'mpeg/ may not include a window library' <<<"$output"
