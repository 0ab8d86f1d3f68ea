#!/usr/bin/env bash
# Prints the PowerShell completion scripts of keyvane and certloom, with and
# without descriptions, and checks their syntax with tree-sitter's PowerShell
# grammar. The grammar comes from the npm registry: `npm ci` installs the
# packages pinned by package-lock.json into WORK_DIR, a folder of the build tree
# that holds copies of package.json, package-lock.json and the checker.
# Usage: powershell_syntax.bash WORK_DIR KEYVANE_BIN CERTLOOM_BIN
set -euo pipefail

work=$1 keyvane=$2 certloom=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in node npm; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

echo "npm ci in $work"
if ! (cd "$work" && npm ci --prefer-offline --ignore-scripts --no-audit --no-fund); then
  fail "npm ci could not install web-tree-sitter and tree-sitter-powershell; is the npm registry reachable?"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# keyvane loads its configuration before running any command, the completion
# command included; it only checks that the certificate files exist.
config="$tmp/config/keyvane"
mkdir -p "$config"
echo "api-base: https://127.0.0.1:1/" > "$config/config.yaml"
touch "$config/ca.crt" "$config/client.crt" "$config/client.key"

scripts=()
for program in "$keyvane" "$certloom"; do
  name=$(basename "$program")
  for flags in "" "--no-descriptions"; do
    script="$tmp/$name${flags:+-no-descriptions}.ps1"
    XDG_CONFIG_HOME="$tmp/config" "$program" completion powershell $flags > "$script" \
      || fail "$name completion powershell $flags exited with status $?"
    scripts+=("$script")
  done
done

node "$work/powershell_syntax.mjs" "${scripts[@]}"
