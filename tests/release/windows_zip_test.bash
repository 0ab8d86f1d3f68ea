#!/usr/bin/env bash
# The Windows release zip as a user gets it. It holds the three programs, the
# README, the licence and VERSIONS. Unpacked into a fresh Wine prefix (no build
# folder, nothing else installed there), the README's "Using them on Windows"
# example, pasted into cmd.exe with the zip's folder on PATH, ends with the
# secrets printed: its first block makes the key material and config.yaml and
# starts the dev server in the background, the second, pasted once the server
# listens, stores and reads the secrets.
# Usage: windows_zip_test.bash ZIP
set -euo pipefail
zip=$1
release=$(basename "$zip" .zip)

fail() { echo "FAIL: $*" >&2; exit 1; }

listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="$release/ $release/LICENSE $release/README.md $release/VERSIONS $release/certloom.exe $release/keyvane-devserver.exe $release/keyvane.exe "
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"
versions=$(unzip -p "$zip" "$release/VERSIONS")
for library in OpenSSL libyaml zlib; do
  grep -Eq "^$library [0-9]+\.[0-9]+\.[0-9]+" <<<"$versions" || fail "VERSIONS names no $library version: $versions"
done

tmp=$(mktemp -d)
# Ending the prefix's wineserver ends the dev server that the example started.
trap 'WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true; rm -rf "$tmp"' EXIT
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
unzip -q "$zip" -d "$drive/Tools"
export WINEPATH="C:\\Tools\\$release"

# The indented blocks of the section, as a user would copy them: block1.txt, ...
awk -v dir="$tmp" '$0 == "## Using them on Windows" { inside = 1; next } /^## / { inside = 0 }
    inside && /^    / { if (!open) { n++; open = 1 } print substr($0, 5) > (dir "/block" n ".txt"); next }
    inside { open = 0 }' "$drive/Tools/$release/README.md"
[ -f "$tmp/block2.txt" ] && [ ! -f "$tmp/block3.txt" ] ||
  fail "the README's \"Using them on Windows\" section has not two example blocks"

# cmd.exe reads a pasted block line by line from its input; the output holds
# its prompts. The dev server keeps the console that block 1 ran in.
mkdir "$drive/work"
cd "$drive/work"
wine cmd <"$tmp/block1.txt" >"$tmp/block1.out" 2>&1
for _ in $(seq 300); do
  grep -q '^listening on https://127.0.0.1:8443' "$tmp/block1.out" && break
  sleep 0.1
done
grep -q '^listening on ' "$tmp/block1.out" || fail "the dev server did not start; block 1 printed:
$(cat "$tmp/block1.out")
devserver.log: $(cat devserver.log 2>/dev/null)"
wine cmd <"$tmp/block2.txt" >"$tmp/block2.out" 2>&1
# What the commands printed: the prompts, the banner and the empty lines left out.
output=$(tr -d '\r' <"$tmp/block2.out" | sed -E 's/^([A-Z]:\\[^>]*>)+//' | grep -v '^Microsoft Windows' |
  grep -v '^$' || true)
expected='s3cret
{
  "host": "db.internal",
  "user": "app"
}'
[ "$output" = "$expected" ] || fail "block 2 printed:
$output
expected:
$expected
block 1 printed:
$(cat "$tmp/block1.out")"

for file in ca.crt ca.key; do
  [ -s "pki/$file" ] || fail "certloom.exe wrote no pki\\$file"
  if grep -q $'\r' "pki/$file"; then fail "$file has CRLF line ends"; fi
done
openssl x509 -in pki/ca.crt -noout -subject | grep -q "CN = My CA" ||
  fail "ca.crt does not name the CA: $(openssl x509 -in pki/ca.crt -noout -subject 2>&1)"
echo "ok: $release unpacked into a fresh Wine prefix runs the README's cmd.exe example"
