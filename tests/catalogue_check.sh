#!/usr/bin/env bash
# The English catalogue po/en.po: valid for msgfmt, its %s and %d as in the Japanese texts, every
# entry translated, and exactly the texts the code shows: each text that the code passes to Tr,
# TrIn or N_ has an entry, and each entry is such a text.
# Usage: catalogue_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

msgfmt --check --check-format -o "$work/en.mo" po/en.po

sources=$(git ls-files 'text/*.cpp' 'text/*.h' 'platform/*.cpp' 'platform/*.h' 'mpeg/*.cpp' 'mpeg/*.h' \
  'demux/*.cpp' 'demux/*.h' 'operation/*.cpp' 'operation/*.h' 'analysis/*.cpp' 'analysis/*.h' 'journal/*.cpp' 'journal/*.h' \
  'conversion/*.cpp' 'conversion/*.h' 'cli/*.cpp' \
  'cli/*.h' 'app/*.cpp' 'app/*.h' 2>/dev/null || find text platform mpeg demux operation analysis journal conversion cli app -name '*.cpp' -o -name '*.h')
# shellcheck disable=SC2086
xgettext --from-code=UTF-8 --language=C++ --keyword --keyword=Tr --keyword=TrIn:1c,2 \
  --keyword=N_ --no-location -o "$work/code.pot" $sources 2>"$work/xgettext.log" || {
  cat "$work/xgettext.log" >&2
  exit 1
}

status=0
if ! msgcmp po/en.po "$work/code.pot" 2>"$work/missing"; then
  echo "texts the code shows without an entry in po/en.po:" >&2
  cat "$work/missing" >&2
  status=1
fi
if ! msgcmp --use-untranslated "$work/code.pot" po/en.po 2>"$work/unused"; then
  echo "entries of po/en.po that the code does not show:" >&2
  cat "$work/unused" >&2
  status=1
fi
if [ "$(msgattrib --untranslated po/en.po | grep -c '^msgid' || true)" -gt 0 ] ||
  [ "$(msgattrib --only-fuzzy po/en.po | grep -c '^msgid' || true)" -gt 0 ]; then
  echo "untranslated or fuzzy entries in po/en.po:" >&2
  msgattrib --untranslated po/en.po >&2
  msgattrib --only-fuzzy po/en.po >&2
  status=1
fi
echo "po/en.po: $(grep -c '^msgid' po/en.po) entries, checked"
exit $status
