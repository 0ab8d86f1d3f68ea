#!/usr/bin/env bash
# Two builds of the release files from two folders of one commit give the same
# bytes: the Debian package, and with --windows the Windows zip as well. One
# folder is a clone, whose release time is the commit's; the other holds the
# commit's files alone, as a source tarball does, whose release time is then
# the newest modification time of its files (git archive gives them the
# commit's). ccache makes both builds cheap after the test command's own.
#
#   reproducible_test.bash [--windows]      (JOBS=N to build with N jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
windows=false
[ "${1:-}" = --windows ] && windows=true

fail() { echo "FAIL: $*" >&2; exit 1; }

commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-checkout "$root" "$work/clone"
git -C "$work/clone" checkout -q --detach "$commit"
mkdir "$work/tarball"
git -C "$root" archive "$commit" | tar -x -C "$work/tarball"

# The same path in both folders, or the first difference between the listings.
compare() {
  local what=$1 path=$2
  cmp "$work/clone/$path" "$work/tarball/$path" || fail "$what differs between two builds of $commit"
}

start=$SECONDS
deb=
for tree in clone tarball; do
  deb=$("$work/$tree/scripts/package")
done
compare "the Debian package" "${deb#"$work/tarball/"}"
echo "ok: two builds of the Debian package are the same bytes ($((SECONDS - start)) s for both)"

if $windows; then
  start=$SECONDS
  for tree in clone tarball; do
    BUILD_DIR="$work/$tree/build-windows" TARGET=windows_zip "$work/$tree/scripts/build-windows" \
      >/dev/null
  done
  zip=$(cd "$work/clone" && ls build-windows/*.zip)
  compare "the Windows zip" "$zip"
  echo "ok: two builds of the Windows zip are the same bytes ($((SECONDS - start)) s for both)"
fi
