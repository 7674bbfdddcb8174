#!/usr/bin/env bash
# The Windows packages under Wine, as a user gets them: the MSI installs silently into
# Program Files with its Start-menu entry, "Open with" registration (never the default program),
# App Paths entry and uninstall entry; the installed programs work (tolva-cli.exe converts and
# restores a fixture; tolva.exe FILE opens with FILE as the current file); the manual is there in
# both languages; an older installation is updated in place; the uninstaller leaves no file or
# key of its own and keeps the user's files. The portable zip, unpacked into a folder with a
# Japanese name and blanks, runs. Needs an X server (xvfb-run).
# Usage: windows_package_check.sh MSI ZIP WINDOW_PROBE_EXE FIXTURE_DIR VERSION
set -uo pipefail
INSTALLER=$(realpath "$1")
ZIP=$(realpath "$2")
PROBE=$(realpath "$3")
FIXTURES=$(realpath "$4")
VERSION=$5
source "$(dirname "$0")/e2e/lib.sh"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

drive=$WINEPREFIX/drive_c
target="$drive/Program Files/Tolva"
# Windows puts a per-machine shortcut in the common Start menu; Wine's Windows Installer puts it
# in the installing user's. Either is the entry.
start_menu() {
  find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    -name Tolva.lnk 2>/dev/null | head -n1
}
# The product code make_packages.sh gives a version.
guid() {
  local h
  h=$(printf 'tolva %s' "$1" | sha1sum | tr 'a-f' 'A-F')
  echo "${h:0:8}-${h:8:4}-5${h:13:3}-A${h:17:3}-${h:20:12}"
}
product="{$(guid "product $VERSION")}"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
# wine reg query, tried again when it fails: a wine process that starts just as the previous
# one's server shuts down can fail to start at all, which would read as a missing key.
reg_query() {
  local out attempt
  for attempt in 1 2 3; do
    out=$(wine reg query "$@" 2>/dev/null) && { printf '%s\n' "$out"; return 0; }
    [ "$attempt" -lt 3 ] && sleep 1
  done
  return 1
}
# query KEY NAME: a value's data ("(Default)" for the key's own value).
query() {
  local which=(/v "$2")
  [ "$2" = "(Default)" ] && which=(/ve)
  reg_query "$1" "${which[@]}" | tr -d '\r' |
    awk -v v="$2" '$1 == v || ($1 == "(Default)" && v == "(Default)") {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'
}
has_key() { reg_query "$1" >/dev/null && echo yes || echo no; }
installed_files=(tolva.exe tolva-cli.exe LICENSE.txt README.txt doc/manual.ja.html
  doc/manual.en.html doc/windows-main.png doc/windows-about.png doc/windows-main.en.png
  doc/windows-about.en.png doc/windows-pulldown.png doc/windows-pulldown.en.png)

# An older version first (the same files, an older number), then this one over it.
older=$work/tolva-0.9-x64.msi
wxs=$(realpath "$(dirname "$0")/../packaging/windows/tolva.wxs")
stage_root="$(dirname "$INSTALLER")/windows-stage"
(cd "$stage_root" && wixl -a x64 -D Version=0.9 -D Stage="Tolva-$VERSION" \
  -D ProductCode="$(guid "product 0.9")" -D PackageCode="$(guid "package 0.9")" \
  -o "$older" "$wxs")
wine msiexec /i "$older" /qn
wineserver -w
older_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(guid "product 0.9")}"
expect_eq "older version installed" "0.9.0" "$(query "$older_key" DisplayVersion)"
wine msiexec /i "$INSTALLER" /qn
expect_eq "installer exit status" 0 $?
wineserver -w
expect_eq "upgraded in place" "$VERSION.0" "$(query "$uninstall_key" DisplayVersion)"
expect_eq "the older version's entry gone" no "$(has_key "$older_key")"

for file in "${installed_files[@]}"; do
  expect_eq "installed: $file" yes "$([ -f "$target/$file" ] && echo yes || echo no)"
done
expect_eq "Start-menu entry" yes "$([ -n "$(start_menu)" ] && echo yes || echo no)"
expect_eq "uninstall entry: name" "Tolva" "$(query "$uninstall_key" DisplayName)"
expect_eq "uninstall entry: publisher" "The Tolva team" "$(query "$uninstall_key" Publisher)"
# Wine's Windows Installer writes no DisplayIcon; Windows takes it from ARPPRODUCTICON.
expect_eq "uninstall entry: icon" "ARPPRODUCTICON	TolvaIcon" \
  "$(msiinfo export "$INSTALLER" Property | tr -d '\r' | grep '^ARPPRODUCTICON')"
for extension in .m2v .m1v .mpv .m2p .mpg .mpeg .vob .ts .m2ts; do
  expect_eq "Open with: $extension" yes \
    "$(reg_query "HKLM\\Software\\Classes\\$extension\\OpenWithProgids" /v Tolva.MPEGVideo >/dev/null && echo yes || echo no)"
  expect_eq "$extension: the default program left alone" "" \
    "$(reg_query "HKLM\\Software\\Classes\\$extension" /ve | tr -d '\r' | grep -i tolva)"
done
expect_eq "Open with: the command" '"C:\Program Files\Tolva\tolva.exe" "%1"' \
  "$(query 'HKLM\Software\Classes\Tolva.MPEGVideo\shell\open\command' '(Default)')"
expect_eq "App Paths: tolva-cli.exe" 'C:\Program Files\Tolva\tolva-cli.exe' \
  "$(query 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\tolva-cli.exe' '(Default)')"

# The installed programs at work, on a video of the user's.
videos="$drive/users/Public/ビデオ フォルダ"
mkdir -p "$videos"
cp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$videos/movie.m2v"
wine "$target/tolva-cli.exe" convert --quiet --rate 25 'C:\users\Public\ビデオ フォルダ\movie.m2v'
expect_eq "installed tolva-cli.exe converts" "movie.m2v: 25fps" \
  "$(cd "$videos" && wine "$target/tolva-cli.exe" check --quiet movie.m2v | tr -d '\r')"
wine "$target/tolva-cli.exe" restore --quiet 'C:\users\Public\ビデオ フォルダ\movie.m2v'
expect_eq "and restores" "" "$(cmp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$videos/movie.m2v")"
wine "$target/tolva.exe" 'C:\users\Public\ビデオ フォルダ\movie.m2v' &
expect_eq "installed tolva.exe FILE: the current file" 'C:\users\Public\ビデオ フォルダ\movie.m2v' \
  "$(wine "$PROBE" | tr -d '\r')"
wineserver -w

# The uninstaller: nothing of its own stays, the user's files do.
cp "$videos/movie(fps).ini" "$target/kept(fps).ini"
wine msiexec /x "$product" /qn
wineserver -w
expect_eq "uninstall: the user's file stays" yes "$([ -f "$target/kept(fps).ini" ] && echo yes || echo no)"
for file in "${installed_files[@]}"; do
  expect_eq "uninstalled: $file" no "$([ -e "$target/$file" ] && echo yes || echo no)"
done
expect_eq "uninstalled: Start-menu entry" no "$([ -n "$(start_menu)" ] && echo yes || echo no)"
expect_eq "uninstalled: uninstall entry" no "$(has_key "$uninstall_key")"
expect_eq "uninstalled: ProgID" no "$(has_key 'HKLM\Software\Classes\Tolva.MPEGVideo')"
expect_eq "uninstalled: application key" no "$(has_key 'HKLM\Software\Classes\Applications\tolva.exe')"
expect_eq "uninstalled: App Paths" no "$(has_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\tolva-cli.exe')"
expect_eq "uninstalled: Open with .m2v" no \
  "$(reg_query 'HKLM\Software\Classes\.m2v\OpenWithProgids' /v Tolva.MPEGVideo >/dev/null && echo yes || echo no)"
expect_eq "the user's video untouched" "" "$(cmp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$videos/movie.m2v")"

# The zip, unpacked into a folder with a Japanese name and blanks.
portable="$drive/ツール 置き場"
mkdir -p "$portable"
(cd "$portable" && unzip -q "$ZIP")
folder="$portable/Tolva-$VERSION"
expect_eq "zip: tolva-cli.exe runs" "tolva-cli $VERSION" "$(wine "$folder/tolva-cli.exe" --version | tr -d '\r')"
expect_eq "zip: the manual in both languages" "yes yes" \
  "$([ -f "$folder/doc/manual.ja.html" ] && echo yes) $([ -f "$folder/doc/manual.en.html" ] && echo yes)"
wine "$folder/tolva.exe" 'C:\users\Public\ビデオ フォルダ\movie.m2v' &
expect_eq "zip: tolva.exe runs with the file" 'C:\users\Public\ビデオ フォルダ\movie.m2v' \
  "$(wine "$PROBE" | tr -d '\r')"
wineserver -k

finish
