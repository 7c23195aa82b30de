#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a user of a fresh Debian 12 would get it:
# the metainfo, desktop entry and man page pass their validators, alone and as the package
# holds them; lintian finds nothing but what the configured Maintainer leaves (no address); the
# package installs with apt
# into a throw-away minimal Debian 12 root (debootstrap, made once per build folder and copied
# for each run), which brings its dependencies from Debian's archive; there the program and its
# Qt platform plugins find every shared library, the batch commands run and the window starts.
# Usage: scripts/package-test.sh [BUILD_DIR]   (default build/default, configured and built)
# Needs root (debootstrap, chroot) and Debian's archive; about a minute, most of it downloads.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=$build/package
app_id=fr.logicielsardo.Brevoli

echo "== validators"
appstreamcli validate --no-net "res/$app_id.metainfo.xml"
desktop-file-validate "res/$app_id.desktop"
# groff prints its warnings on standard error; any of them fails the page.
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$build/brevoli.1" 2>&1)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi

echo "== cpack"
rm -rf "$work/deb"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb=$(ls "$work"/deb/brevoli_*.deb)
# The package's tree as the software centres read it: metainfo, the desktop entry it launches,
# the icons.
rm -rf "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in fonts-liberation qt6-translations-l10n qt6-qpa-plugins libqt6widgets6 libqt6printsupport6 libeditorconfig0; do
  grep -q "\b$p\b" <<<"$depends" || { echo "missing dependency $p"; exit 1; }
done
grep -q "\bfonts-noto-cjk\b" <<<"$(dpkg-deb -f "$deb" Suggests)" || { echo "missing suggestion fonts-noto-cjk"; exit 1; }

echo "== lintian"
# Every tag lintian gives fails the test (information tags included), but those that come from a
# Maintainer without an address: the field is a configuration variable (-DBREVOLI_PACKAGE_MAINTAINER,
# "Name <address>"), and the changelog's signature line is made from it. French words taken for
# misspelt English ones are overridden in the package (packaging/brevoli.lintian-overrides).
maintainer=$(dpkg-deb -f "$deb" Maintainer)
lintian --display-info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || true
if grep -v "running with root privileges" "$work/lintian.err" | grep .; then exit 1; fi
tags=$(grep -E '^[EWIPX]: ' "$work/lintian.txt" || true)
if ! grep -qE '<[^>]+@[^>]+>' <<<"$maintainer"; then
  tags=$(grep -vE '^E: brevoli: malformed-contact Maintainer |^W: brevoli: syntax-error-in-debian-changelog .*\[usr/share/doc/brevoli/changelog\.gz:[0-9]+\]$' <<<"$tags" || true)
fi
if [ -n "$tags" ]; then echo "lintian:"; echo "$tags"; exit 1; fi
if grep -qE '^(E|W): ' "$work/lintian.txt"; then
  echo "lintian: only the Maintainer's missing address ($maintainer)"
else
  echo "lintian: no tag"
fi

echo "== throw-away Debian 12 root"
mirror=${BREVOLI_DEBIAN_MIRROR:-$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)}
mirror=${mirror:-http://deb.debian.org/debian}
if [ ! -f "$work/base/.complete" ]; then
  rm -rf "$work/base"
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  touch "$work/base/.complete"
fi
root=$work/root
rm -rf "$root"
cp -a "$work/base" "$root"
trap 'rm -rf "$root"' EXIT
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/brevoli.deb"
cp examples/demo.cpp "$root/tmp/demo.cpp"
# Each command runs in its own mount and process namespaces with /proc mounted in the root, as
# on an installed system; the mount ends with the command, so nothing stays mounted in the root.
in_root() { unshare --mount --pid --fork --mount-proc="$root/proc" \
              chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
                                 DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -q >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; exit 1; }
in_root apt-get install -y -q --no-install-recommends /tmp/brevoli.deb >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; exit 1; }
grep -E "newly installed|^Need to get" "$work/apt.log"

echo "== the installed program"
in_root sh -eu -c '
  plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms
  window=$(dpkg -L brevoli | grep "/brevoli-window\.so$")
  print=$(dpkg -L brevoli | grep "/brevoli-print\.so$")
  compare=$(dpkg -L brevoli | grep "/brevoli-compare\.so$")
  for f in /usr/bin/brevoli "$window" "$print" "$compare" $plugins/libqxcb.so $plugins/libqoffscreen.so; do
    if ldd "$f" | grep "not found"; then echo "$f: missing libraries"; exit 1; fi
  done
  # The batch commands load no widget, print, print-system or git library: the modules do.
  if ldd /usr/bin/brevoli | grep -E "libQt6(Gui|Widgets|PrintSupport)|libcups|libgit2"; then
    echo "/usr/bin/brevoli links the window libraries"; exit 1
  fi
  test -f /usr/share/applications/'"$app_id"'.desktop
  test -f /usr/share/metainfo/'"$app_id"'.metainfo.xml
  test -f /usr/share/icons/hicolor/scalable/apps/brevoli.svg
  test -f /usr/share/icons/hicolor/256x256/apps/brevoli.png
  test -f /usr/share/man/man1/brevoli.1.gz
  test -f /usr/share/doc/brevoli/copyright
  test -f /usr/share/doc/brevoli/changelog.gz
  # No maintainer script: the private window module needs no ldconfig.
  for script in postinst postrm; do
    if test -e /var/lib/dpkg/info/brevoli.$script; then echo "a $script script"; exit 1; fi
  done
  # The completion script loads in bash and offers the options.
  test -f /usr/share/bash-completion/completions/brevoli
  bash -c ". /usr/share/bash-completion/completions/brevoli
           COMP_WORDS=(brevoli --pap); COMP_CWORD=1; _brevoli; test \"\${COMPREPLY[*]}\" = --paper"
  brevoli --help >/tmp/help.txt
  brevoli --version >/tmp/version.txt
  test "$(head -n1 /tmp/version.txt)" = "brevoli '"$version"'"
  brevoli --summary /tmp/demo.cpp | grep -q "Nombre total de pages : "
  brevoli --pdf /tmp/demo.pdf /tmp/demo.cpp
  head -c 5 /tmp/demo.pdf | grep -q "%PDF-"
  brevoli --text /tmp/demo.txt /tmp/demo.cpp
  test -s /tmp/demo.txt
  set +e
  brevoli --lines 0 /tmp/demo.cpp 2>/dev/null
  status=$?
  set -e
  test "$status" -eq 2
  # The installed print module loads and says that no print system answers here.
  set +e
  brevoli --print /tmp/demo.cpp 2>/tmp/print.txt
  status=$?
  set -e
  test "$status" -eq 1 && grep -q "Le service d.impression ne répond pas" /tmp/print.txt ||
    { echo "--print ended with status $status: $(cat /tmp/print.txt)"; exit 1; }
  # The installed comparison module loads and says that the file lies in no git repository.
  set +e
  brevoli --summary --changed-since HEAD /tmp/demo.cpp 2>/tmp/compare.txt
  status=$?
  set -e
  test "$status" -eq 1 && grep -q "dans aucun dépôt git" /tmp/compare.txt ||
    { echo "--changed-since ended with status $status: $(cat /tmp/compare.txt)"; exit 1; }
  # The window program starts and stays up until it is stopped (offscreen: no display here).
  set +e
  runtime=$(mktemp -d)
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime timeout 3 brevoli /tmp/demo.cpp
  status=$?
  set -e
  test "$status" -eq 124 || { echo "the window program ended with status $status"; exit 1; }
'

echo "== git brevoli"
# git brevoli, with git brought from the archive, prints a branch's change from its checkout in
# a throw-away repository.
in_root apt-get install -y -q --no-install-recommends git >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; exit 1; }
in_root sh -eu -c '
  test -x /usr/bin/git-brevoli
  test -f /usr/share/man/man1/git-brevoli.1.gz
  mkdir /tmp/repo && cd /tmp/repo
  git init -q -b main . && git config user.name Relecteur && git config user.email r@example.org
  printf "int f(void)\n{\n    return 1;\n}\n" >a.c && git add a.c && git commit -q -m un
  git checkout -q -b feature
  printf "int f(void)\n{\n    return 2;\n}\n" >a.c && git commit -q -a -m deux
  git brevoli main...HEAD --text /tmp/pr.txt
  grep -q "^a.c — depuis [0-9a-f]\{7\} (main...HEAD)" /tmp/pr.txt ||
    { echo "git brevoli wrote:"; cat /tmp/pr.txt; exit 1; }
  # The range found after an option whose value holds "..": a path names no revision.
  git brevoli --text ../pr2.txt main...HEAD
  grep -q "^a.c — depuis [0-9a-f]\{7\} (main...HEAD)" ../pr2.txt ||
    { echo "git brevoli, its range last, wrote:"; cat ../pr2.txt; exit 1; }
'
echo "package test: passed"
