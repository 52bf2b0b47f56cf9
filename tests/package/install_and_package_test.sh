#!/usr/bin/env bash
# Installs the build under a scratch prefix, makes the Debian package into a scratch folder,
# checks what each holds and what the package depends on, and runs the packed tool on a fake
# home with the demo title in a Wine prefix, with the system's libraries.
#   install_and_package_test.sh BUILD_DIR VERSION WITH_WINDOW(ON|OFF)
set -euo pipefail
BUILD=$1
VERSION=$2
WINDOW=$3
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tarvox-package-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

programs=(tarvox-cli)
[ "$WINDOW" = ON ] && programs+=(tarvox)
shared=(share/applications/tarvox.desktop share/icons/hicolor/scalable/apps/tarvox.svg)

echo "== cmake --install under a scratch prefix"
cmake --install "$BUILD" --prefix "$SCRATCH/prefix" >/dev/null
for p in "${programs[@]}"; do
    [ -x "$SCRATCH/prefix/bin/$p" ] || fail "bin/$p is not installed"
done
for f in "${shared[@]}"; do
    [ -f "$SCRATCH/prefix/$f" ] || fail "$f is not installed"
done
[ "$("$SCRATCH/prefix/bin/tarvox-cli" --version)" = "tarvox-cli $VERSION" ] || fail "installed tarvox-cli --version"
desktop-file-validate "$SCRATCH/prefix/share/applications/tarvox.desktop" || fail "the desktop entry is not valid"
grep -qx 'Icon=tarvox' "$SCRATCH/prefix/share/applications/tarvox.desktop" || fail "the desktop entry names no icon"

echo "== cpack -G DEB"
(cd "$BUILD" && cpack -G DEB -B "$SCRATCH/package" >"$SCRATCH/cpack.log" 2>&1) || {
    cat "$SCRATCH/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$SCRATCH"/package/tarvox_"$VERSION"_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no tarvox_${VERSION}_*.deb was made"
echo "made $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = tarvox ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "package architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | grep -v '^$')
wanted=(libc6 libstdc++6 libxml2 zlib1g)
[ "$WINDOW" = ON ] && wanted+=(libqt6widgets6 libqt6gui6 libqt6core6 libqt6openglwidgets6)
for d in "${wanted[@]}"; do
    grep -Fxq "$d" <<<"$names" || fail "the package does not depend on $d"
done
# Every dependency names a package this system knows (what apt would pull on a fresh system).
while IFS= read -r name; do
    apt-cache show "$name" >/dev/null 2>&1 || fail "dependency $name is no known package"
done <<<"$names"

# On a system with nothing installed yet, apt pulls every dependency from the archive (a
# simulation over an empty package state: nothing on this machine changes).
: >"$SCRATCH/empty-status"
apt-get install -s -o Dir::State::status="$SCRATCH/empty-status" "$deb" >"$SCRATCH/apt.txt" 2>&1 || {
    cat "$SCRATCH/apt.txt" >&2
    fail "apt cannot install the package on an empty system"
}
for d in tarvox "${wanted[@]}"; do
    grep -q "^Inst $d " "$SCRATCH/apt.txt" || fail "apt would not install $d on an empty system"
done
echo "apt on an empty system installs $(grep -c '^Inst ' "$SCRATCH/apt.txt") packages, tarvox among them"

# Exactly the programs, the desktop entry and the icon, under /usr.
dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$SCRATCH/files"
{
    for p in "${programs[@]}"; do echo "./usr/bin/$p"; done
    for f in "${shared[@]}"; do echo "./usr/$f"; done
} | sort >"$SCRATCH/expected"
diff -u "$SCRATCH/expected" "$SCRATCH/files" || fail "the package holds other files than expected"

echo "== the packed programs run with the system's libraries"
dpkg -x "$deb" "$SCRATCH/root"
for p in "${programs[@]}"; do
    ! ldd "$SCRATCH/root/usr/bin/$p" | grep -q 'not found' || fail "$p needs a library that is missing"
    [ "$("$SCRATCH/root/usr/bin/$p" --version)" = "$p $VERSION" ] || fail "packed $p --version"
done

home="$SCRATCH/home"
mkdir -p "$home"
"$BUILD/bin/tarvox-titlegen" demo-prefix "$home/.wine" >/dev/null
titles=$(env HOME="$home" XDG_DATA_HOME="$home/.local/share" WINEPREFIX= TARVOX_DATA_DIRS= \
    "$SCRATCH/root/usr/bin/tarvox-cli" titles 2>/dev/null)
expected=$(printf 'Corvane\t%s\tWine prefix %s\t%s' "$home/.wine/drive_c/Games/Corvane" "$home/.wine" \
    "$home/.wine/drive_c/users/player/AppData/LocalLow/Brannoch/Digests/Corvane.loc")
[ "$titles" = "$expected" ] || fail "packed tarvox-cli titles printed: $titles"
actors=$(env HOME="$home" XDG_DATA_HOME="$home/.local/share" WINEPREFIX= TARVOX_DATA_DIRS= \
    "$SCRATCH/root/usr/bin/tarvox-cli" actors --title Corvane 2>/dev/null | wc -l)
[ "$actors" -eq 5 ] || fail "packed tarvox-cli listed $actors actors of the demo title, not 5"
echo "ok"
