#!/usr/bin/env bash
# The "Using them" example of the README, pasted as it stands into a shell of
# a fresh account: a new HOME with nothing in it and the built programs on
# PATH. It starts the dev server itself and must end with the secrets printed;
# the server, a job of that shell, is stopped when the shell ends.
#
#   readme_test.bash README.md BIN_DIR
set -euo pipefail
readme=$1
bin=$(cd "$2" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

# The indented lines of the section, as a user would copy them.
example=$(awk '$0 == "## Using them" { inside = 1; next } /^## / { inside = 0 }
               inside && /^    / { print substr($0, 5) }' "$readme")
[ -n "$example" ] || fail "no example in the README's \"Using them\" section"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
cd "$work/home"
status=0
output=$(printf '%s\n%s\n' 'trap "kill \$(jobs -p) 2>/dev/null" EXIT' "$example" |
  env -i HOME="$work/home" PATH="$bin:/usr/bin:/bin" LC_ALL=C.UTF-8 timeout 120 bash -euo pipefail 2>&1) ||
  status=$?
expected='s3cret
{
  "host": "db.internal",
  "user": "app"
}'
[ "$status" -eq 0 ] && [ "$output" = "$expected" ] || fail "the example ended with status $status, printed:
$output
expected:
$expected
the dev server's log:
$(cat devserver.log 2>/dev/null)"
echo ok
