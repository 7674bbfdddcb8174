#!/usr/bin/env bash
# Makes the portable zip and the installer (an MSI) of the Windows build, the same bytes from the same
# sources in any folder: every file dated SOURCE_DATE_EPOCH, the zip's entries in one order and
# without the extra fields that carry owners and times.
# Usage: make_packages.sh WINDOWS_BUILD_DIR OUTPUT_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
version=$3
source_dir=$(realpath "$(dirname "$0")/../..")
: "${SOURCE_DATE_EPOCH:?the time every packaged file carries}"
export SOURCE_DATE_EPOCH TZ=UTC

name=Tolva-$version
stage_root=$out/windows-stage
stage=$stage_root/$name
rm -rf "$stage_root"
mkdir -p "$stage/doc"
cp "$build/tolva.exe" "$build/tolva-cli.exe" "$stage/"
# What is shipped carries no debugging information (nor the paths it would name).
x86_64-w64-mingw32-strip --strip-all "$stage/tolva.exe" "$stage/tolva-cli.exe"
cp "$source_dir/LICENSE" "$stage/LICENSE.txt"
sed "s/@VERSION@/$version/" "$source_dir/packaging/windows/README.txt" >"$stage/README.txt"
cp "$build/doc/manual.ja.html" "$build/doc/manual.en.html" "$source_dir"/docs/windows-*.png "$stage/doc/"
cp "$source_dir/app/win32/resources/tolva.ico" "$stage_root/"
find "$stage_root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

zip=$out/tolva-$version-windows-x64.zip
rm -f "$zip"
(cd "$stage_root" && find "$name" -type f | LC_ALL=C sort | zip -X -q -D -@ "$zip")

# A GUID that stays the same for the same name: the product and package codes of a version, so
# that each version replaces the one before, and the same sources give the same installer.
guid() {
  local h
  h=$(printf 'tolva %s' "$1" | sha1sum | tr 'a-f' 'A-F')
  echo "${h:0:8}-${h:8:4}-5${h:13:3}-A${h:17:3}-${h:20:12}"
}
installer=$out/tolva-$version-x64.msi
# wixl takes the files by paths relative to the folder it runs in.
(cd "$stage_root" && wixl -a x64 -D Version="$version" -D Stage="$name" \
  -D ProductCode="$(guid "product $version")" -D PackageCode="$(guid "package $version")" \
  -o "$installer" "$source_dir/packaging/windows/tolva.wxs")
echo "built: $zip"
echo "built: $installer"
