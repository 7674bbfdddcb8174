#!/usr/bin/env bash
# The same commit built again in another folder gives byte-identical packages and programs: the
# Debian package, the Windows zip, and the executables in them; the MSI the same tables and the
# same files (wixl writes the time it ran and a random revision number into the MSI's summary
# information, which SOURCE_DATE_EPOCH does not reach). Compares with what scripts/package left
# in build/ and build-windows/.
# Usage: reproducible_check.sh SOURCE_DIR
set -uo pipefail
source_dir=$(realpath "$1")
source "$(dirname "$0")/e2e/lib.sh"
cd "$source_dir" || exit 1
version=$(scripts/version)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH

# The sources (the files git tracks or would), in a folder of another name and depth.
other="$work/another folder/tolva"
mkdir -p "$other"
git ls-files -z --cached --others --exclude-standard | tar -c --null -T - -f - | tar -x -C "$other"
jobs=$(nproc)
cmake -S "$other" -B "$other/out" -DCMAKE_INSTALL_PREFIX=/usr -DTOLVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$other/out" --parallel "$jobs" >/dev/null
(cd "$other/out" && cpack -G DEB >/dev/null)
cmake -S "$other" -B "$other/out-windows" -DCMAKE_TOOLCHAIN_FILE="$other/cmake/mingw-w64.cmake" \
  -DTOLVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$other/out-windows" --parallel "$jobs" >/dev/null
bash "$other/packaging/windows/make_packages.sh" "$other/out-windows" "$other/out" "$version" >/dev/null

for package in "tolva_${version}_amd64.deb" "tolva-$version-windows-x64.zip"; do
  expect_eq "$package: the same bytes" "$(sha256sum <"build/$package")" "$(sha256sum <"$other/out/$package")"
done
# The MSI: every table but the summary information, and every file it installs.
msi_contents() {  # msi_contents MSI FOLDER
  mkdir -p "$2/tables" "$2/files"
  (cd "$2/tables" && msidump -t "$1" >/dev/null && rm -f _SummaryInformation.idt)
  (cd "$2/files" && msiextract "$1" >/dev/null)
}
msi_contents "$source_dir/build/tolva-$version-x64.msi" "$work/msi-first"
msi_contents "$other/out/tolva-$version-x64.msi" "$work/msi-second"
expect_eq "MSI: the same tables and files" "" "$(diff -r "$work/msi-first" "$work/msi-second")"
for program in tolva.exe tolva-cli.exe; do
  expect_eq "$program: the same bytes" "$(sha256sum <"build/windows-stage/Tolva-$version/$program")" \
    "$(sha256sum <"$other/out/windows-stage/Tolva-$version/$program")"
done
for program in tolva tolva-cli; do
  expect_eq "$program: no build folder in it" "" "$(grep -c "$source_dir\|$other" "$other/out/$program" | grep -v '^0$')"
done

cp "$other/out/tolva_${version}_amd64.deb" /tmp/tolva-second.deb 2>/dev/null
finish
