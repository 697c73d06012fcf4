#!/usr/bin/env bash
# The install tree on its own.  It is installed to a temporary prefix, which
# is then moved (nothing may point at where it was put, nor at the checkout
# or the build tree), and used from an empty directory; the data it ships is
# edited or taken away so that only files read from the install can give
# the results checked.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$t/first" >/dev/null
mv "$t/first" "$t/prefix"
p=$t/prefix
mkdir "$t/run"
cd "$t/run"
export PATH=$p/bin:$PATH

# The layout: programs and tools in bin/, everything else under share/.
programs=(intro memberapp boardapp)
for f in bin/{intro,memberapp,boardapp,screentool,introkit} \
    share/bbsport/{QORapp.dat,VEXO.dat,settings.conf,default.blk,show/show.ini,show/picture.png} \
    share/man/man1/{bbsport-intro,memberapp,boardapp,screentool,introkit}.1.gz; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
for prog in memberapp boardapp; do
  for unit in "bbsport-$prog.socket" "bbsport-$prog@.service"; do
    [ -f "$p/lib/systemd/system/$unit" ] || fail "$unit is not installed"
  done
  grep -qx 'Accept=yes' "$p/lib/systemd/system/bbsport-$prog.socket" || fail "bbsport-$prog.socket does not accept"
  grep -q "^ExecStart=$prog --door-socket=3 " "$p/lib/systemd/system/bbsport-$prog@.service" ||
    fail "bbsport-$prog@.service does not start $prog on the connection"
done
stray=$(cd "$p" && find . -type f ! -path './bin/*' ! -path './share/*' ! -path './lib/systemd/system/*' \
  ! -path './lib/bbsport/modules/*')
[ -z "$stray" ] || fail "installed outside bin/, share/, lib/systemd/system/ and lib/bbsport/modules/: $stray"
for prog in "${programs[@]}"; do
  entry=$p/share/applications/$prog.desktop
  grep -qx "Exec=$prog --video=window" "$entry" || fail "$prog.desktop does not start $prog in the window"
  grep -qx "Icon=$prog" "$entry" || fail "$prog.desktop names no icon of its own"
  for size in 48 64 128 256; do
    icon=$p/share/icons/hicolor/${size}x$size/apps/$prog.png
    # A PNG of the size: the signature, then IHDR's width and height.
    [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
      fail "$icon is not a $size x $size PNG"
  done
  "$prog" --help | grep -q -- '--video' || fail "$prog --help from the path"
  page=$prog
  [ "$prog" = intro ] && page=bbsport-intro  # intro(1) is the manual's own
  zcat "$p/share/man/man1/$page.1.gz" | grep -q -- '--video' || fail "the man page of $prog lacks its options"
done
zcat "$p/share/man/man1/introkit.1.gz" | grep -q -- '--picture' || fail "introkit's page lacks its build options"

# The tune comes from share/bbsport: with it the Sound Blaster plays, and
# without it the program says "Not a mod" and stays silent.
echo '"h" <wait:2000>' >sb.keys
sound_bytes() { tail -c +45 "$1" | tr -d '\0' | wc -c; }
memberapp --video=none --audio=with.wav --keys=sb.keys >/dev/null 2>&1 || true
(($(sound_bytes with.wav) > 0)) || fail "memberapp played no tune from the install"
mv "$p/share/bbsport/QORapp.dat" "$t/QORapp.dat"
memberapp --video=none --audio=without.wav --keys=sb.keys --snapshot=without.txt >/dev/null 2>&1 || true
grep -q "Not a mod" without.txt || fail "memberapp found a tune outside the install"
(($(sound_bytes without.wav) == 0)) || fail "memberapp played a tune from outside the install"
mv "$t/QORapp.dat" "$p/share/bbsport/QORapp.dat"

# screentool and introkit read the installed settings: a value changed there
# shows on an exported screen.
sed -i 's/^board_artist_initials = .*/board_artist_initials = "INSTALLD"/' \
  "$p/share/bbsport/settings.conf"
screentool export "$src/content/screens/board/closing.screen" closing.bin
# (.bin: character and attribute bytes in turn)
tr '\n' ' ' <closing.bin | LC_ALL=C grep -aq 'I.N.S.T.A.L.L.D' ||
  fail "screentool did not read the installed settings"

# The default show: it passes the check, and its installed parts build it again.
introkit check "$p/share/bbsport/default.blk" || fail "introkit check of the default show"
introkit build --config "$p/share/bbsport/show/show.ini" -o again.blk
cmp -s again.blk "$p/share/bbsport/default.blk" || fail "the default show's parts do not make it again"
echo '<wait:3000>' >show.keys
intro --video=none --block="$p/share/bbsport/default.blk" --keys=show.keys --snapshot=show.png@1500 \
  >/dev/null 2>&1 || true
[ -s show.png ] || fail "intro did not play the installed default show"

# A build that records: the installed programs find the recorder's module.
if [ -e "$build/bin/libbbsport-record.so" ]; then
  [ -f "$p/lib/bbsport/modules/libbbsport-record.so" ] || fail "the recorder's module is not installed"
  echo '<wait:300> <Esc>' >rec.keys
  intro --video=none --clock=virtual --keys=rec.keys --record=rec.mkv >/dev/null 2>rec.err ||
    fail "intro could not record from the install: $(cat rec.err)"
  [ -s rec.mkv ] || fail "intro recorded nothing from the install"
fi
echo "install test: ok"
