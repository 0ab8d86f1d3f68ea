#!/usr/bin/env bash
# The Windows release zip as a user gets it: unpacked into a fresh Wine prefix
# (no build folder, nothing else installed there), certloom.exe makes a CA.
# Usage: windows_zip_test.bash ZIP
set -euo pipefail
zip=$1
release=$(basename "$zip" .zip)

fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true; rm -rf "$tmp"' EXIT
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1

listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="$release/ $release/LICENSE $release/README.md $release/certloom.exe $release/keyvane-devserver.exe $release/keyvane.exe "
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"

drive=$WINEPREFIX/drive_c
unzip -q "$zip" -d "$drive/Tools"
mkdir "$drive/pki"
status=0
(cd "$drive" && /usr/bin/wine "C:\\Tools\\$release\\certloom.exe" generate ca --name ca \
  --common-name "Zip CA" --output-dir 'C:\pki') >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" -eq 0 ] || fail "certloom.exe exited with status $status: $(cat "$tmp/err")"
for file in ca.crt ca.key; do
  [ -s "$drive/pki/$file" ] || fail "certloom.exe wrote no $file"
  if grep -q $'\r' "$drive/pki/$file"; then fail "$file has CRLF line ends"; fi
done
openssl x509 -in "$drive/pki/ca.crt" -noout -subject | grep -q "CN = Zip CA" ||
  fail "ca.crt does not name the CA: $(openssl x509 -in "$drive/pki/ca.crt" -noout -subject 2>&1)"
echo "ok: $release unpacked into a fresh Wine prefix makes a CA"
