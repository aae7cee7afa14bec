#!/usr/bin/env bash
# Installs the build into a DESTDIR as a distribution would, checks what the desktop finds
# there with its own validators, and starts the installed game from another folder on a demo
# disc written by the installed z8avire-mkdemo.
# usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
id=nl.brenmor.z8avire

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
fail=0
for f in bin/z8avire bin/z8avire-mkdemo share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/man/man6/z8avire.6; do
  [[ -s $usr/$f ]] || { echo "missing: $f"; fail=1; }
done
for f in bin/z8avire bin/z8avire-mkdemo; do
  [[ -x $usr/$f ]] || { echo "not executable: $f"; fail=1; }
done

# Each icon is a PNG of its folder's size.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for s in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${s}x${s}/apps/$id.png
  if [[ ! -s $icon ]]; then echo "missing icon: $icon"; fail=1; continue; fi
  got=$(png_size "$icon")
  [[ $got == "${s}x${s}" ]] || { echo "icon ${s}x${s} is $got"; fail=1; }
done

# The desktop's validators; CI installs them (tools/install-deps.sh).
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$usr/share/applications/$id.desktop" 2>&1) || fail=1
  [[ -z $out ]] || { echo "desktop-file-validate: $out"; fail=1; }
else
  echo "desktop-file-validate missing (tools/install-deps.sh installs it)"; fail=1
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$usr/share/metainfo/$id.metainfo.xml" || fail=1
else
  echo "appstreamcli missing (tools/install-deps.sh installs it)"; fail=1
fi
if command -v groff >/dev/null; then
  warnings=$(groff -man -ww -z "$usr/share/man/man6/z8avire.6" 2>&1)
  [[ -z $warnings ]] || { echo "man page: $warnings"; fail=1; }
fi

# The installed game, started elsewhere, plays the demo disc.
"$usr/bin/z8avire-mkdemo" "$tmp/demo" >/dev/null
mkdir -p "$tmp/elsewhere" "$tmp/home"
(cd "$tmp/elsewhere" && env -u J8_DATA HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" \
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$usr/bin/z8avire" --data "$tmp/demo" --screenshot shot.png) || { echo "z8avire failed"; fail=1; }
if [[ -s $tmp/elsewhere/shot.png ]]; then
  got=$(png_size "$tmp/elsewhere/shot.png")
  [[ $got == 640x480 ]] || { echo "screenshot is $got"; fail=1; }
else
  echo "no screenshot"; fail=1
fi
exit $fail
