#!/usr/bin/env bash
# The layering check catches what it is for: in a copy of the lower rooms and the windows, the
# file layer made to include the engine, the demultiplexer the analysis, the analysis the journal,
# and each toolkit's main window made to include the edit window's file and the other way round,
# must be named, and the check must fail.
# Usage: layering_plant_check.sh SOURCE_DIR
set -uo pipefail
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$1/text" "$1/platform" "$1/mpeg" "$1/demux" "$1/operation" "$1/analysis" "$1/journal" "$1/app" "$tree"
echo '#include "conversion/restore.h"' >>"$tree/platform/errors.cpp"
echo '#include <QWidget>' >>"$tree/mpeg/pass_reader.cpp"
echo '#include "analysis/stream_report.h"' >>"$tree/demux/position_map.cpp"
echo '#include "journal/undo_journal.h"' >>"$tree/analysis/stream_report.cpp"
echo '#include "app/qt/edit_window.h"' >>"$tree/app/qt/Unit1.cpp"
echo '#include "app/win32/Unit1.h"' >>"$tree/app/win32/edit_window.h"
output=$(bash "$(dirname "$0")/layering_check.sh" "$tree")
status=$?
echo "$output"
[ "$status" -ne 0 ] && grep -q 'platform/errors.cpp:.*platform/ may not include conversion/' <<<"$output" &&
  grep -q 'demux/position_map.cpp:.*demux/ may not include analysis/' <<<"$output" &&
  grep -q 'analysis/stream_report.cpp:.*analysis/ may not include journal/' <<<"$output" &&
  grep -q 'mpeg/ may not include a window library' <<<"$output" &&
  grep -q 'app/qt/Unit1.cpp:.*both the main and the edit window' <<<"$output" &&
  grep -q 'app/win32/edit_window.h:.*both the edit and the main window' <<<"$output"
