#!/usr/bin/env bash
# Builds the Debian package and checks it: the expected files and computed dependencies, then the
# program installed into a temporary root runs (--version, --help, and a refused option), the
# guide names both sound libraries, the desktop entry and the AppStream file validate, the entry
# opens audio files, and the description names the analysis window and the audio files. Exits
# non-zero on any failure. Usage: scripts/check-package.sh [build folder]; without one, the
# package is built by the `program` preset, without the tests, as a user builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/program}
[ $# -eq 0 ] && cmake --preset program >/dev/null

fail() {
  echo "check-package: $*" >&2
  exit 1
}

cmake --build "$build" --target package >/dev/null
deb=$(ls -t "$build"/oscilloscope_*.deb | head -n 1)
[ -f "$deb" ] || fail "no package in $build"
echo "checking $deb"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^SCOPE_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] && [ -n "$app_id" ] || fail "cannot read the version and the app id from $build"

info=$(dpkg-deb -I "$deb")
grep -q "^ Package: oscilloscope$" <<<"$info" || fail "package name"
grep -q "^ Version: $version$" <<<"$info" || fail "version is not $version"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for library in libqt6widgets6 libportaudio2 libpulse0 libc6 qt6-translations-l10n libsndfile1; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: '$depends'"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(
  ./usr/bin/oscilloscope
  "./usr/share/applications/$app_id.desktop"
  "./usr/share/metainfo/$app_id.metainfo.xml"
  ./usr/share/icons/hicolor/scalable/apps/oscilloscope.svg
  ./usr/share/man/man1/oscilloscope.1.gz
  ./usr/share/doc/oscilloscope/guide.txt
  ./usr/share/doc/oscilloscope/copyright
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/oscilloscope.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$contents" || fail "missing $file"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
program="$root/usr/bin/oscilloscope"
export QT_QPA_PLATFORM=offscreen
[ "$("$program" --version)" = "oscilloscope $version" ] || fail "--version does not print 'oscilloscope $version'"
help=$("$program" --help)
for item in --list-inputs --open "\[FILE\]" /ih; do
  grep -q -- "$item" <<<"$help" || fail "--help does not list $item"
done
status=0
"$program" --rate fast 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a bad --rate ends with $status, not 2"
for size in 16 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/oscilloscope.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}-pixel icon is not a $size × $size PNG"
done
gzip -t "$root/usr/share/man/man1/oscilloscope.1.gz" || fail "the manual page is not a gzip file"
# The installed guide is read without the program, so it names both libraries the program can
# pick at start-up; the rest of it is the guide the help window shows.
guide="$root/usr/share/doc/oscilloscope/guide.txt"
head -n 1 "$guide" | grep -q PulseAudio && head -n 1 "$guide" | grep -q PortAudio ||
  fail "the guide's first line does not name both sound libraries"
cmp -s <(tail -n +2 "$guide") <(tail -n +2 src/help/help_text.utf8.txt) ||
  fail "the installed guide differs from the help text after its first line"

desktop="$root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
# "Open with" hands the entry's files to the program, which opens an audio file it is given.
grep -qx "Exec=oscilloscope %F" "$desktop" || fail "the desktop entry does not pass files to the program"
for type in audio/x-wav audio/flac audio/ogg audio/x-aiff; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not offer to open $type"
done
description=$(sed -n '/^ Description:/,$p' <<<"$info")
for subject in "analysis window" "Audio files"; do
  grep -q "$subject" <<<"$description" || fail "the package description does not name the $subject"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream file"
echo "package checked: $deb"
