#!/usr/bin/env bash
# The Debian package as a user's machine gets it: lintian finds no error in
# it, dpkg installs it into a throw-away root, its programs are hardened, they
# run from there (on this machine's libraries), and dpkg removes it again,
# leaving nothing behind.
#
#   debian_package_test.bash PACKAGE.deb
set -euo pipefail
deb=$1
# dpkg gives the files their owner, root; another user pretends to be root.
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(fakeroot); fi

fail() { echo "FAIL: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Its tags are shown; only errors fail the test.
lintian --fail-on error "$deb" >"$root/lintian.log" 2>&1 || { cat "$root/lintian.log"; fail "lintian"; }
grep -v '^running with root privileges' "$root/lintian.log" || true
rm "$root/lintian.log"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libssl3; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The root's own database knows none of the libraries the package needs.
"${as_root[@]}" dpkg --root="$root" --force-depends --install "$deb" >"$root/dpkg.log" 2>&1 ||
  { cat "$root/dpkg.log"; fail "dpkg --install"; }
rm "$root/dpkg.log"

# Every program is hardened as Debian hardens its own; hardening-check must
# find no protection missing. Three of its lines need a closer look here:
# - Control flow integrity: glibc's start-up objects on Debian 12 (Scrt1.o,
#   crti.o, crtn.o) carry no IBT/SHSTK property, so no program linked here
#   has one (ls, curl and openssl neither); forcing the mark would claim it for
#   their _init and _fini, which have no landing pads. The check is left out.
# - Fortify Source in certloom: none of its own C library calls is left to
#   check at run time (its copies go to the heap buffers of strings, whose
#   size the compiler cannot know, and its one read into a fixed buffer is
#   proved safe; the rest are the static libstdc++'s), so there is no checked
#   call to show, and the line says "no". Left out for certloom.
# - Stack clash protection: the tool knows only the probes of a variable-sized
#   frame and says "unknown"; the probing loop of the fixed frames is looked
#   for here instead.
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  skip=(--nocfprotection)
  if [ "$name" = certloom ]; then skip+=(--nofortify); fi
  report=$(hardening-check "${skip[@]}" "$program") || fail "hardening-check: $report"
  probes=$(objdump -d --no-show-raw-insn -M intel "$program" | grep -c 'or *QWORD PTR \[rsp\],0x0' ||
    true)
  [ "$probes" -gt 0 ] || fail "$name has no stack clash probes"
done

help=$("$root/usr/bin/certloom" --help) && [[ $help == *"Usage:"* ]] || fail "certloom --help"
help=$("$root/usr/bin/keyvane-devserver" --help) && [[ $help == "usage: keyvane-devserver"* ]] ||
  fail "keyvane-devserver --help"
[ -s "$root/usr/share/doc/mtls-tools/copyright" ] || fail "no copyright file"

"${as_root[@]}" dpkg --root="$root" --remove mtls-tools >/dev/null
left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o -type f -print)
[ -z "$left" ] || fail "left after removal: $left"
echo "ok"
