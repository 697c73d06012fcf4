#!/usr/bin/env bash
# The Debian package made by CPack: its control fields declare the shared
# libraries' packages (from dpkg-shlibdeps), and it holds the install tree.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "deb test: $*" >&2; exit 1; }
(cd "$t" && cpack --config "$build/CPackConfig.cmake" -B "$t" >/dev/null)
deb=$(find "$t" -maxdepth 1 -name '*.deb')
[ -n "$deb" ] || fail "cpack made no .deb"
info=$(dpkg-deb -I "$deb")
grep -q '^ Package: bbsport$' <<<"$info" || fail "package name: $info"
grep -q '^ Architecture: ' <<<"$info" || fail "no architecture"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for lib in libsdl2-2.0-0 libopenmpt0 'libpng16-16' libc6 'libstdc++6'; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
# A build that records video links FFmpeg's libraries: their packages too.
if ldd "$build/bin/intro" 2>/dev/null | grep -q libavformat; then
  for lib in libavformat libavcodec libswscale libswresample; do
    grep -q "\b$lib[0-9]" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
fi
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/bin/memberapp ./usr/bin/intro ./usr/bin/boardapp ./usr/bin/screentool \
    ./usr/bin/introkit ./usr/share/bbsport/QORapp.dat ./usr/share/bbsport/settings.conf \
    ./usr/share/bbsport/default.blk ./usr/share/man/man1/memberapp.1.gz ./usr/share/man/man1/bbsport-intro.1.gz \
    ./usr/share/applications/memberapp.desktop ./usr/share/icons/hicolor/48x48/apps/intro.png \
    ./usr/lib/systemd/system/bbsport-memberapp.socket ./usr/lib/systemd/system/bbsport-boardapp@.service; do
  grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
done
# Nothing may clash with another package's files (the manual's intro pages).
while read -r f; do
  case "$f" in
    */) ;;
    *)
      owners=$(dpkg -S "${f#.}" 2>/dev/null | sed 's/: .*//') || true
      [ -z "$owners" ] || [ "$owners" = bbsport ] || fail "${f#.} belongs to $owners"
      ;;
  esac
done <<<"$contents"
# The telnet services are installed, not enabled: no maintainer scripts.
dpkg-deb -e "$deb" "$t/control"
for script in postinst preinst prerm postrm; do
  [ ! -e "$t/control/$script" ] || fail "the package has a $script"
done
echo "deb test: ok"
