#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the files are there, the desktop entry and the metainfo validate, the icon
# comes in every hicolor size, and the man page names every option of --help.
set -euo pipefail
build=$1 src=$2 flume=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
share="$dest/usr/share"
fail() { echo "packaging: $*" >&2; exit 1; }
[ -x "$dest/usr/bin/flume" ] || fail "no binary in bin/"
desktop-file-validate "$share/applications/org.flumegame.Flume.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/org.flumegame.Flume.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net "$share/metainfo/org.flumegame.Flume.metainfo.xml"
for n in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${n}x${n}/apps/org.flumegame.Flume.png"
  [ -s "$icon" ] || fail "no ${n}x${n} icon"
  file "$icon" | grep -q "$n x $n" || fail "the ${n}x${n} icon is $(file -b "$icon")"
done
man="$share/man/man6/flume.6"
[ -s "$man" ] || fail "no man page"
for opt in $("$flume" --help | grep -oE '^ +(-[a-z],)?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+'); do
  grep -qF -- "$(printf '%s' "$opt" | sed 's/-/\\-/g')" "$man" || fail "the man page does not describe $opt"
done
echo "packaging: install tree, desktop entry, metainfo, icons and man page are good"
