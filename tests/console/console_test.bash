#!/usr/bin/env bash
# Unicode text of the Windows keyvane.exe on a console and on a pipe, under
# Wine: a console shows the text as written whatever its code page (437
# here), a pipe gets the bytes unchanged.
#   bash console_test.bash RUNNER BIN_DIR
# Wine gives a program started from a terminal a real console, with console
# handles and an OEM code page, drawn on that terminal; `script` makes the
# terminal and keeps what was drawn. Bytes written to such a console with
# WriteFile are read in the code page ("Gr├╝├ƒe"), text written with
# WriteConsoleW as it is.
set -euo pipefail
runner=$1 bin=$2
for tool in script timeout; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
windows() { printf 'Z:%s' "${1//\//\\}"; }

# Each program is started by cmd.exe, where AppData can be set (Wine sets its
# own in the environment it hands over).
command_line() { # HOME ARGUMENTS...
    local home=$1
    shift
    printf 'set AppData=%s&& %s %s' "$(windows "$home")" "$(windows "$bin/keyvane.exe")" "$*"
}
on_pipe() { timeout 60 "$runner" cmd /c "$(command_line "$@")" 2>&1 </dev/null; }
# What the terminal shows, without its carriage returns and control sequences;
# wide enough that no line of the messages wraps.
on_console() {
    local line
    line="stty cols 250 rows 50; $(printf '%q ' "$runner" cmd /c "$(command_line "$@")")"
    timeout 60 script -qec "$line" /dev/null </dev/null |
        sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g'
}
expect_output() { # WHAT EXPECTED ACTUAL
    [[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

text=$'Gr\u00fc\u00dfe, \u6771\u4eac'

# A secret from the dev server, on standard output.
"$runner" "$bin/certloom.exe" generate ca --name ca --common-name "Console CA" \
    --output-dir "$(windows "$work")" >/dev/null
"$runner" "$bin/certloom.exe" generate server-cert --name server --common-name localhost \
    --ips 127.0.0.1 --ca "$(windows "$work/ca.crt")" --ca-key "$(windows "$work/ca.key")" \
    --output-dir "$(windows "$work")" >/dev/null
mkdir -p "$work/service/keyvane" "$work/data"
"$runner" "$bin/certloom.exe" generate client-cert --name client --common-name console \
    --ca "$(windows "$work/ca.crt")" --ca-key "$(windows "$work/ca.key")" \
    --output-dir "$(windows "$work/service/keyvane")" >/dev/null
cp "$work/ca.crt" "$work/service/keyvane/"
chmod 700 "$work/data"
# The store keeps the secret of the key "k" in the file named by its bytes in hex.
printf '%s' "$text" >"$work/data/6b.secret"
# The server stops when its standard input, a pipe, ends: when fd 3 is closed.
exec 3> >("$runner" "$bin/keyvane-devserver.exe" --ca "$(windows "$work/ca.crt")" \
    --cert "$(windows "$work/server.crt")" --key "$(windows "$work/server.key")" \
    --data-dir "$(windows "$work/data")" >"$work/server.out" 2>"$work/server.err")
for _ in $(seq 300); do
    grep -q '^listening on ' "$work/server.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's|^listening on https://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.out")
[[ -n $port ]] || { echo "FAIL: the dev server did not start: $(cat "$work/server.err")" >&2; exit 1; }
printf 'api-base: https://127.0.0.1:%s/\n' "$port" >"$work/service/keyvane/config.yaml"

expect_output "secret on a console" "$text" "$(on_console "$work/service" get k)"
expect_output "secret on a pipe" "$(printf '%s\n' "$text" | od -An -tx1)" \
    "$(on_pipe "$work/service" get k | od -An -tx1)"

# A stop on standard output.
mkdir -p "$work/stop/keyvane"
printf 'api-base: https://127.0.0.1:1/\nca: %s.crt\n' "$text" >"$work/stop/keyvane/config.yaml"
stop="ca file '$text.crt' does not exist or is inaccesible"
expect_output "stop on a console" "$stop" "$(on_console "$work/stop" get k)"
expect_output "stop on a pipe" "$(printf '%s\n' "$stop" | od -An -tx1)" \
    "$(on_pipe "$work/stop" get k | od -An -tx1)"

# An error on standard error: an address that does not parse, with the
# shell's report and the usage first.
mkdir -p "$work/error/keyvane"
cp "$work/service/keyvane/"{ca.crt,client.crt,client.key} "$work/error/keyvane/"
printf 'api-base: https://%s/\n' "$text" >"$work/error/keyvane/config.yaml"
error="parse \"https://$text/?key=aw\": the character \"ü\" may not stand in an address; percent-encode it as %C3%BC"
expect_output "error on a console" "$error" "$(on_console "$work/error" get k | tail -n 1)"
expect_output "error on a pipe" "$(printf '%s\n' "$error" | od -An -tx1)" \
    "$(on_pipe "$work/error" get k | tail -n 1 | od -An -tx1)"

exec 3>&-
if ((failures > 0)); then exit 1; fi
echo "console and pipe output as written"
