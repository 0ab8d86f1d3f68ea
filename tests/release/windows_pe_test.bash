#!/usr/bin/env bash
# The Windows programs are hardened as the Linux ones are, as far as Windows
# has the same protections: the PE header asks for ASLR with high entropy
# (a relocatable image anywhere in the 64-bit address space) and for DEP (data
# pages never execute), and the stack protector's failure handler is linked in.
#
#   windows_pe_test.bash PROGRAM.exe...
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

for exe in "$@"; do
  name=$(basename "$exe")
  header=$(x86_64-w64-mingw32-objdump -p "$exe")
  # objdump lists the set DllCharacteristics bits by name, one a line.
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qE "^[[:space:]]+$flag\$" <<<"$header" || fail "$name: $flag is not set"
  done
  # Only a reference from a protected frame links the handler, and its message, in.
  grep -qa 'stack smashing detected' "$exe" || fail "$name has no stack protector"
done
echo "ok: $# programs with ASLR (high entropy), DEP and the stack protector"
