#!/usr/bin/env bash
# Two builds of the release files from two folders of the same sources give
# the same bytes: the Debian package, and with --windows the Windows zip as
# well. From a checkout, one folder is a clone, whose release time is the
# commit's, and the other holds the commit's files alone, as a source tarball
# does, whose release time is then the newest modification time of its files
# (git archive gives them the commit's). From sources without git (an unpacked
# tarball), both folders are copies of the files with their times. ccache
# makes both builds cheap after the test command's own.
#
#   reproducible_test.bash [--windows]      (JOBS=N to build with N jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
windows=false
[ "${1:-}" = --windows ] && windows=true

fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree's own files, build folders and hidden ones left out, with their
# modification times, into the new folder $1.
copy_sources() {
  mkdir "$1"
  (cd "$root" && find . \( -path './build*' -o -path './.*' \) -prune -o -type f -print0 |
    tar --null -T - -cf -) | tar -x -C "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
  commit=$(git -C "$root" rev-parse HEAD)
  sources="commit $commit"
  git clone -q --no-checkout "$root" "$work/one"
  git -C "$work/one" checkout -q --detach "$commit"
  mkdir "$work/two"
  git -C "$root" archive "$commit" | tar -x -C "$work/two"
else
  sources="the sources in $root"
  copy_sources "$work/one"
  copy_sources "$work/two"
fi

# The same path in both folders, or the first difference between the listings.
compare() {
  local what=$1 path=$2
  cmp "$work/one/$path" "$work/two/$path" || fail "$what differs between two builds of $sources"
}

start=$SECONDS
deb=
for tree in one two; do
  deb=$("$work/$tree/scripts/package")
done
compare "the Debian package" "${deb#"$work/two/"}"
echo "ok: two builds of the Debian package are the same bytes ($((SECONDS - start)) s for both)"

if $windows; then
  start=$SECONDS
  for tree in one two; do
    BUILD_DIR="$work/$tree/build-windows" TARGET=windows_zip "$work/$tree/scripts/build-windows" \
      >/dev/null
  done
  zip=$(cd "$work/one" && ls build-windows/*.zip)
  compare "the Windows zip" "$zip"
  echo "ok: two builds of the Windows zip are the same bytes ($((SECONDS - start)) s for both)"
fi
