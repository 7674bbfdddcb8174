#!/usr/bin/env bash
# Checks the Debian package as a distribution would: lintian, the desktop entry, the AppStream
# metainfo and the manual pages; then installs it into a throw-away root with dpkg, runs the
# installed tolva-cli on a fixture, and removes it again.
# Usage: package_check.sh DEB FIXTURE_DIR
set -uo pipefail
DEB=$(realpath "$1")
FIXTURES=$(realpath "$2")
source "$(dirname "$0")/e2e/lib.sh"

id=org.tolva.Tolva
lintian_output=$(lintian --fail-on error "$DEB" 2>&1)
expect_eq "lintian passes (no error)" 0 $?
errors=$(grep -c '^E:' <<<"$lintian_output")
expect_eq "lintian errors" 0 "$errors"
[ -n "$lintian_output" ] && echo "lintian: $lintian_output"

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$DEB" >"$work/dpkg.log" 2>&1
expect_eq "dpkg installs it" 0 $?

for file in usr/bin/tolva usr/bin/tolva-cli "usr/share/applications/$id.desktop" \
  "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "usr/share/icons/hicolor/256x256/apps/$id.png" usr/share/man/man1/tolva.1.gz \
  usr/share/man/man1/tolva-cli.1.gz usr/share/bash-completion/completions/tolva-cli \
  usr/share/doc/tolva/copyright usr/share/doc/tolva/manual.ja.html usr/share/doc/tolva/manual.en.html usr/share/doc/tolva/LICENSE; do
  expect_eq "installed: $file" yes "$([ -e "$root/$file" ] && echo yes || echo no)"
done

desktop-file-validate "$root/usr/share/applications/$id.desktop"
expect_eq "desktop-file-validate" 0 $?
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1
status=$?
grep -E '^[EW]:' "$work/appstream.log"
expect_eq "appstreamcli validate" 0 "$status"
for page in tolva tolva-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  expect_eq "man $page renders without warnings" "" "$warnings"
  expect_eq "man $page has a name" yes \
    "$(LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '^NAME' && echo yes || echo no)"
done

# The installed programs.
# The version the package's name carries, which project() gave both.
version=$(basename "$DEB" | sed -n 's/^tolva_\(.*\)_amd64\.deb$/\1/p')
expect_eq "tolva-cli --version" "tolva-cli $version" "$("$root/usr/bin/tolva-cli" --version)"
expect_eq "tolva --version" "tolva $version" "$("$root/usr/bin/tolva" --version)"
cp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$work/movie.m2v"
"$root/usr/bin/tolva-cli" convert --quiet --rate 25 "$work/movie.m2v"
expect_eq "installed tolva-cli converts" "movie.m2v: 25fps" \
  "$(cd "$work" && "$root/usr/bin/tolva-cli" check --quiet movie.m2v)"
"$root/usr/bin/tolva-cli" restore --quiet "$work/movie.m2v"
expect_eq "and restores" "" "$(cmp "$FIXTURES/mpeg2_720x480_2997_16x9.m2v" "$work/movie.m2v")"

dpkg --root="$root" --force-not-root --force-script-chrootless -r tolva >>"$work/dpkg.log" 2>&1
expect_eq "dpkg removes it" 0 $?
expect_eq "removed cleanly" "" "$(find "$root/usr" -type f 2>/dev/null)"

finish
