#!/usr/bin/env bash
# The "Using them" example of the README, pasted into a shell of a fresh
# account: a new HOME with nothing in it, the built programs on PATH, and the
# dev server's address in place of the example service's. It must end with
# the secrets printed.
#
#   readme_test.bash README.md BIN_DIR
set -euo pipefail
readme=$1
bin=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

# The indented lines of the section, as a user would copy them.
example=$(awk '/^## Using them/ { inside = 1; next } /^## / { inside = 0 }
               inside && /^    / { print substr($0, 5) }' "$readme")
[ -n "$example" ] || fail "no example in the README's \"Using them\" section"
setup=$(sed '/api-base:/,$d' <<<"$example")
requests=$(sed -n '/api-base:/,$p' <<<"$example")

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/home"
cd "$work/home"
shell() { env -i HOME="$work/home" PATH="$bin:/usr/bin:/bin" LC_ALL=C.UTF-8 bash -euo pipefail; }

shell <<<"$setup" >"$work/setup.out" 2>&1 || { cat "$work/setup.out"; fail "the set-up failed"; }

"$bin/keyvane-devserver" --ca pki/ca.crt --cert pki/server.crt --key pki/server.key \
  >"$work/server.out" 2>"$work/server.log" &
server=$!
for _ in $(seq 300); do
  grep -q '^listening on ' "$work/server.out" && break
  sleep 0.1
done
address=$(sed -n 's/^listening on //p' "$work/server.out")
[ -n "$address" ] || { cat "$work/server.log"; fail "the dev server did not start"; }

output=$(shell <<<"${requests//https:\/\/secrets.example:8443/$address}" 2>&1) ||
  { echo "$output"; fail "the requests failed"; }
expected='s3cret
{
  "host": "db.internal",
  "user": "app"
}'
[ "$output" = "$expected" ] || fail "printed:
$output
expected:
$expected"
echo ok
