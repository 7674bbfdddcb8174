#!/usr/bin/env bash
# Readies the tests' Wine prefix ($WINEPREFIX): Wine makes it on first use; the fonts of menus,
# message boxes and dialogs (Tahoma and the dialog font names that lead to it) are replaced by
# one that has Japanese glyphs (fonts-noto-cjk), as a Japanese Windows would show them.
set -euo pipefail
: "${WINEPREFIX:?names the Wine prefix of the tests}"
key='HKCU\Software\Wine\Fonts\Replacements'
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic"; do
  wine reg add "$key" /v "$face" /d "Noto Sans CJK JP" /f >/dev/null
done
# Xvfb runs no window manager: Wine's windows are not to wait for one (it would wait two seconds
# for a window manager at every window it hides).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
echo "Wine prefix ready: $WINEPREFIX"
