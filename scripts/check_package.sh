#!/usr/bin/env bash
# Checks Foliarium as a Debian desktop program, from an existing build folder (default build/debug):
# the desktop entry and the AppStream metadata validate, the package builds, holds the expected files
# and passes lintian without an error or a warning, and its launcher, started from the unpacked package
# with a fresh HOME, lays out ~/Foliarium once and leaves the user's password store alone on the next
# start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/debug}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check_package: $*" >&2
    exit 1
}

desktop-file-validate "$root/packaging/it.foliarium.Foliarium.desktop"
appstreamcli validate --no-net "$root/packaging/it.foliarium.Foliarium.metainfo.xml"

cmake --build "$build" --target foliarium foliarium-cli manpages packagedocs guida >/dev/null
rm -f "$build"/foliarium_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/foliarium_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/foliarium /usr/bin/foliarium-cli /usr/lib/foliarium/Foliarium /usr/lib/foliarium/foliarium-cli \
    /usr/share/foliarium/unins000.dll /usr/share/foliarium/Guida.pdf /usr/share/applications/it.foliarium.Foliarium.desktop \
    /usr/share/icons/hicolor/scalable/apps/it.foliarium.Foliarium.svg \
    /usr/share/metainfo/it.foliarium.Foliarium.metainfo.xml \
    /usr/share/man/man1/foliarium.1.gz /usr/share/man/man1/foliarium-cli.1.gz \
    /usr/share/doc/foliarium/copyright /usr/share/doc/foliarium/changelog.gz; do
    grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the dependencies were not computed"
# Debian's own package check: an error or a warning fails (its notes, "I:", are shown but pass).
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" ||
    fail "lintian found errors or warnings in the package (listed above)"

# Installed into a temporary root, started by a user whose home is new.
dpkg-deb -x "$deb" "$work/root"
home="$work/home"
mkdir -p "$home"
start() {
    HOME="$home" QT_QPA_PLATFORM=offscreen FOLIARIUM_TEST_QUIT_WHEN_SHOWN=1 "$work/root/usr/bin/foliarium"
}
out=$(start) || fail "the first start failed: $out"
[ "$out" = "Foliarium: TfrmPassword shown" ] || fail "the first start did not show the password window: $out"
folder="$home/Foliarium"
for f in Foliarium foliarium-cli unins000.dll Guida.pdf; do
    [ -f "$folder/$f" ] || fail "the first start did not lay out $f"
done
cmp -s "$folder/unins000.dll" "$work/root/usr/share/foliarium/unins000.dll" || fail "the initial store differs"
[ -x "$folder/Foliarium" ] && [ -x "$folder/foliarium-cli" ] || fail "the executables lost their mode"
[ "$(ls "$folder" | wc -l)" -eq 4 ] || fail "the first start laid out more than expected: $(ls "$folder")"

# The user changes the password and keeps an archive; an upgrade brings a new executable.
printf '[Accesso]\r\nValore=00\r\n' >"$folder/unins000.dll"
printf 'card' >"$folder/Autori.pro"
# ... and a workbook export was killed before its rename: the next start removes what it left.
printf 'half a workbook' >"$folder/.~Autori.xls.k3j.part"
cp "$folder/unins000.dll" "$work/changed-store"
printf 'old' >"$folder/foliarium-cli"
printf 'notes of my own' >"$folder/Guida.pdf"
out=$(start) || fail "the second start failed: $out"
[ "$out" = "Foliarium: TfrmPassword shown" ] || fail "the second start did not show the password window: $out"
cmp -s "$folder/unins000.dll" "$work/changed-store" || fail "the second start replaced the user's password store"
[ "$(cat "$folder/Autori.pro")" = card ] || fail "the second start touched an archive"
[ -e "$folder/.~Autori.xls.k3j.part" ] && fail "the start left the temporary file of a killed export"
cmp -s "$folder/foliarium-cli" "$work/root/usr/lib/foliarium/foliarium-cli" || fail "the executable was not refreshed"
[ "$(cat "$folder/Guida.pdf")" = "notes of my own" ] || fail "the second start replaced a Guida.pdf of the user's"
# A guide the build made (an older version, say) is brought up to date.
cp "$work/root/usr/share/foliarium/Guida.pdf" "$folder/Guida.pdf"
printf '\n%% older\n' >>"$folder/Guida.pdf"
start >/dev/null || fail "the third start failed"
cmp -s "$folder/Guida.pdf" "$work/root/usr/share/foliarium/Guida.pdf" || fail "the guide was not refreshed"
ls "$folder" | grep -q '\.new\.' && fail "a temporary copy was left behind"

# The installed command-line tool works on the same folder.
printf 'varcodiprovaok\n' >"$work/password"
cp "$work/root/usr/share/foliarium/unins000.dll" "$folder/unins000.dll"
rm "$folder/Autori.pro"
HOME="$home" "$work/root/usr/bin/foliarium-cli" --password-file "$work/password" check >"$work/check" ||
    fail "foliarium-cli check failed on the laid-out folder"
grep -q '^Esito: nessun archivio da controllare\.$' "$work/check" || fail "unexpected check output: $(cat "$work/check")"
echo "package checks passed"
