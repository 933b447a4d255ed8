#!/usr/bin/env bash
# The suite installed as a user installs it: `cmake --install` into a temporary prefix, the
# installed executables run (the paint program finding its title picture in the prefix, not
# in the source tree), the desktop entry, the .PIC type and the metainfo valid (the type
# offered with the suite's entry), every executable with its manual page, the docs in share/doc/pictavel with every picture and file they name, and
# --help and the manual pages naming that folder; then the Debian package from `cpack -G
# DEB`, clean for lintian, installed with dpkg -i and removed again with dpkg -r, where the
# test runs as root (as on CI) and no pictavel package is installed yet.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
expected_version=$2
work=$(mktemp -d)
installed_package=""
cleanup() {
    if [ -n "$installed_package" ]; then
        dpkg -r pictavel >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for e in pictavel slidora pictavel-suite pic2png png2pic; do
    [ -x "$prefix/bin/$e" ] || fail "bin/$e is not installed"
    page="$prefix/share/man/man1/$e.1.gz"
    [ -f "$page" ] || fail "no manual page for $e"
    # The page sets without a warning, and its NAME line names the executable.
    warnings=$(gzip -dc "$page" | groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$e(1): $warnings"
    shown=$(gzip -dc "$page" | groff -man -Tascii 2>/dev/null | col -b)
    grep -Eq "^ *$e +- " <<<"$shown" || fail "$e(1) names another program"
done
for size in 16 32 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/pictavel.png" ] \
        || fail "no ${size}x${size} icon"
done
entry="$prefix/share/applications/pictavel.desktop"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -q "^Exec=pictavel-suite %F$" "$entry" || fail "the desktop entry starts something else"
grep -q "^MimeType=image/png;image/x-pictavel-pic;$" "$entry" \
    || fail "the desktop entry does not open PNG and .PIC files"
# The .PIC type goes into a MIME database made from the installed description: known by
# its name and by its first bytes, and offered with the suite's entry.
mime_xml="$prefix/share/mime/packages/pictavel.xml"
[ -f "$mime_xml" ] || fail "the .PIC type's description is not installed"
mkdir -p "$work/data/mime/packages" "$work/data/applications"
cp "$mime_xml" "$work/data/mime/packages/"
update-mime-database "$work/data/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the .PIC type"
grep -q "^image/x-pictavel-pic$" "$work/data/mime/types" || fail "the .PIC type is not in the database"
grep -q ":\*\.pic$" "$work/data/mime/globs2" || fail "the .PIC type has no *.pic"
grep -qa "$(printf '\377\200\311\307')" "$work/data/mime/magic" || fail "the .PIC type has no magic"
cp "$entry" "$work/data/applications/"
update-desktop-database "$work/data/applications"
default=$(XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$work/data" XDG_CONFIG_HOME="$work/home" \
    XDG_CONFIG_DIRS="$work/home" xdg-mime query default image/x-pictavel-pic)
[ "$default" = "pictavel.desktop" ] || fail "xdg-mime offers '$default' for .PIC files"
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 || {
    cat "$work/appstream.txt" >&2
    fail "the metainfo is not valid"
}
grep -q "<launchable type=\"desktop-id\">pictavel.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch the desktop entry"
# The screenshots are pictures of the guide, as it is installed and published.
for shot in $(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's#.*/guide/\([^<]*\)</image>#\1#'); do
    [ -f "$prefix/share/doc/pictavel/guide/$shot" ] || fail "the metainfo shows $shot, which the guide lacks"
done

# The docs: every page, and every picture and page a page links to, beside it.
docs="$prefix/share/doc/pictavel"
for f in README.md user-guide.md headless-scripts.md exit-codes.md copyright changelog.gz; do
    [ -f "$docs/$f" ] || fail "share/doc/pictavel/$f is not installed"
done
for page in "$docs"/*.md; do
    for link in $(grep -o '](\([^)#:]*\))' "$page" | sed 's/^](\(.*\))$/\1/'); do
        [ -f "$docs/$link" ] || fail "$(basename "$page") links to $link, which is not installed"
    done
done
[ "$(gzip -dc "$docs/changelog.gz" | head -1)" = "pictavel ($expected_version) unstable; urgency=medium" ] \
    || fail "the changelog does not begin with this version"
grep -q "^Copyright: .* the Pictavel team$" "$docs/copyright" || fail "the copyright file names no one"
# --help and the manual pages send the user to the installed docs, which are there.
"$prefix/bin/pictavel" --help | grep -qx "  $docs" || fail "pictavel --help names no installed docs"
for e in pictavel slidora pictavel-suite pic2png png2pic; do
    named=$(gzip -dc "$prefix/share/man/man1/$e.1.gz" | sed 's/\\-/-/g; s/\\://g' | grep -o "$docs/[a-z-]*\.md" || true)
    [ -n "$named" ] || fail "$e(1) names no installed docs"
    for f in $named; do
        [ -f "$f" ] || fail "$e(1) names $f, which is not installed"
    done
done

version=$("$prefix/bin/pictavel" --version)
[ "$version" = "pictavel $expected_version" ] || fail "pictavel --version says '$version'"

# pic2png converts the installed title picture.
"$prefix/bin/pic2png" -o "$work/png" "$prefix/share/pictavel/pvtitle" || fail "pic2png failed"
[ "$(head -c 8 "$work/png/pvtitle.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] \
    || fail "pic2png wrote no PNG"

# The installed paint program shows the installed title, and still does when that one is
# made another picture, which the source tree's title is not.
mkdir -p "$work/disk"
printf 'wait 1500\ndump title.bin\n' >"$work/script.txt"
show_title() {
    "$prefix/bin/pictavel" --headless --script "$work/script.txt" --disk "$work/disk" \
        2>/dev/null || true
}
show_title
cmp -s <(tail -c +8 "$prefix/share/pictavel/pvtitle" | head -c 32768) "$work/title.bin" \
    || fail "the installed pictavel does not show the installed title picture"
{
    head -c 7 "$prefix/share/pictavel/pvtitle"
    head -c 32768 /dev/zero | tr '\0' '\021'
    printf '\032'
} >"$work/changed"
cp "$work/changed" "$prefix/share/pictavel/pvtitle"
show_title
cmp -s <(head -c 32768 /dev/zero | tr '\0' '\021') "$work/title.bin" \
    || fail "the installed pictavel reads its title from somewhere else than its prefix"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack -G DEB failed"
deb=$(ls "$work"/package/pictavel_*.deb)
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/pictavel-suite ./usr/bin/slidora ./usr/bin/pic2png ./usr/share/applications/pictavel.desktop \
    ./usr/share/mime/packages/pictavel.xml ./usr/share/pictavel/pvtitle ./usr/share/man/man1/png2pic.1.gz \
    ./usr/share/doc/pictavel/copyright ./usr/share/doc/pictavel/changelog.gz ./usr/share/doc/pictavel/guide/menu.png; do
    grep -q " $f$" <<<"$contents" || fail "the package lacks $f"
done
# Lintian finds neither an error nor a warning (its notes for information are left alone).
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || {
        cat "$work/lintian.txt" >&2
        fail "lintian finds fault with the package"
    }
else
    echo "install test: lintian is missing (./scripts/install-packages.sh installs it)" >&2
    exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install test: not root, so the package is not installed here" >&2
    exit 77
fi
package_status=$(dpkg-query -W -f='${Status}' pictavel 2>/dev/null || true)
if [ "$package_status" = "install ok installed" ]; then
    echo "install test: a pictavel package is installed already; it is left alone" >&2
    exit 77
fi
# Another run of this test may hold dpkg's lock for a moment.
for attempt in $(seq 1 30); do
    if dpkg -i "$deb" >"$work/dpkg.txt" 2>&1; then
        installed_package=yes
        break
    fi
    grep -qi "lock" "$work/dpkg.txt" || {
        cat "$work/dpkg.txt" >&2
        fail "dpkg -i failed"
    }
    sleep 2
done
[ -n "$installed_package" ] || fail "dpkg stayed locked"
[ "$(/usr/bin/pictavel --version)" = "$version" ] || fail "the packaged pictavel says another version"
# The package's triggers put the .PIC type into the desktop's database, with the suite as
# the program that opens it.
default=$(xdg-mime query default image/x-pictavel-pic)
[ "$default" = "pictavel.desktop" ] || fail "after dpkg -i, xdg-mime offers '$default' for .PIC files"
/usr/bin/pictavel --help | grep -qx "  /usr/share/doc/pictavel" || fail "the packaged pictavel --help names other docs"
gzip -dc /usr/share/man/man1/pictavel.1.gz | sed 's/\\-/-/g; s/\\://g' | grep -q "/usr/share/doc/pictavel/user-guide.md" \
    || fail "the packaged manual page names other docs"
[ -f /usr/share/doc/pictavel/user-guide.md ] || fail "the package installed no user guide"
/usr/bin/pic2png -o "$work/from-package" /usr/share/pictavel/pstitle || fail "the packaged pic2png failed"
[ -f "$work/from-package/pstitle.png" ] || fail "the packaged pic2png wrote nothing"
dpkg -r pictavel >/dev/null
installed_package=""
[ ! -e /usr/bin/pictavel ] || fail "dpkg -r left /usr/bin/pictavel behind"
echo "install test: installed, run and removed"
