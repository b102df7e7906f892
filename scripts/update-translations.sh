#!/usr/bin/env bash
# Brings the kept translations up to date with the texts of the sources: new texts are added as
# unfinished (to be translated in translations/oscilloscope_en.ts), texts no longer in the sources
# are dropped. oscilloscope_ru.ts holds only the plural forms of the Russian texts.
#   scripts/update-translations.sh
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
common=(-silent -locations none -extensions cpp,h -source-language ru)
"$lupdate" "${common[@]}" -no-obsolete -target-language en src -ts translations/oscilloscope_en.ts
"$lupdate" "${common[@]}" -no-obsolete -pluralonly -target-language ru src -ts translations/oscilloscope_ru.ts
