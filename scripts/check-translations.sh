#!/usr/bin/env bash
# Checks that the kept translations are up to date with the sources: lupdate over src/ into a
# copy of each kept file must find no text that is new or unfinished there. A kept translation of
# a text the sources do not hold (yet, or any more) does no harm and is not reported. Prints the texts that
# still need a translation and fails when there are any; scripts/update-translations.sh adds them
# to the kept files, to be translated there.
#   scripts/check-translations.sh [LUPDATE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate=${1:-$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
common=(-silent -locations none -extensions cpp,h -source-language ru -no-obsolete)
cp "$root/translations/oscilloscope_en.ts" "$root/translations/oscilloscope_ru.ts" "$work/"
(cd "$root" && "$lupdate" "${common[@]}" -target-language en src -ts "$work/oscilloscope_en.ts")
(cd "$root" && "$lupdate" "${common[@]}" -pluralonly -target-language ru src -ts "$work/oscilloscope_ru.ts")

failed=0
for code in en ru; do
  file="$work/oscilloscope_$code.ts"
  # A message whose translation is unfinished (new ones come in so) or empty, with its source.
  missing=$(awk '
    /<source>/ { source = $0; sub(/.*<source>/, "", source); sub(/<\/source>.*/, "", source) }
    /<translation type="unfinished"/ || /<translation><\/translation>/ || /<numerusform><\/numerusform>/ {
      if (source != last) print "  " source; last = source }
  ' "$file")
  if [ -n "$missing" ]; then
    echo "translations/oscilloscope_$code.ts lacks a finished translation of:"
    echo "$missing"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Run scripts/update-translations.sh and translate what it adds."
  exit 1
fi
echo "Every text of the sources has a finished translation."
