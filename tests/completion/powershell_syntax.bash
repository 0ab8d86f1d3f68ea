#!/usr/bin/env bash
# Prints the PowerShell completion scripts of keyvane and certloom, with and
# without descriptions, and checks their syntax with tree-sitter's PowerShell
# grammar. WORK_DIR, a folder of the build tree, holds a copy of the checker
# and node_modules, a link to the grammar's npm packages that configure
# fetched into a cache; nothing is fetched here. When configure could not
# fetch them, WORK_DIR/grammar-problem.txt says why, and the test fails.
# Usage: powershell_syntax.bash WORK_DIR KEYVANE_BIN CERTLOOM_BIN
set -euo pipefail

work=$1 keyvane=$2 certloom=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v node >/dev/null || fail "node is not installed (scripts/install-deps installs it)"
if [ -f "$work/grammar-problem.txt" ]; then
  fail "configure could not fetch the PowerShell grammar: $(cat "$work/grammar-problem.txt")
Run cmake again where the npm registry can be reached."
fi
for package in web-tree-sitter tree-sitter-powershell; do
  [ -f "$work/node_modules/$package/package.json" ] ||
    fail "$work/node_modules/$package is missing; run cmake again to fetch the PowerShell grammar"
done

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

# The parsing takes milliseconds; left to itself, V8 would then compile the
# grammar's 1 MB of WebAssembly once more, optimised, and exit only after that
# (seconds of CPU). The baseline compiler alone is enough.
node --liftoff-only "$work/powershell_syntax.mjs" "${scripts[@]}"
