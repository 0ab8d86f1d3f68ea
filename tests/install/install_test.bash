# Installs the build into temporary prefixes and uses what was installed:
#   bash install_test.bash CMAKE BUILD_DIR DRIVE_BASH
# certloom makes a CA, man finds and renders the pages, bash (through
# bash-completion's loader) and fish complete from the vendor folders, and
# --strip leaves binaries without symbol tables. Ends with status 77 (skipped)
# when a tool it needs is missing, after the checks that could run.
set -euo pipefail
cmake=$1 build=$2 drive=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
skipped=()
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expect_equal() { # what expected actual
    [[ $2 == "$3" ]] || fail "$1: expected [$2], got [$3]"
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

programs="certloom keyvane keyvane-devserver"
expect_equal "installed programs" "$programs" "$(ls "$prefix/bin" | tr '\n' ' ' | sed 's/ $//')"
for program in $programs; do
    for file in share/bash-completion/completions/$program share/zsh/vendor-completions/_$program \
        share/fish/vendor_completions.d/$program.fish; do
        [[ -f $prefix/$file ]] || fail "$file is not installed"
    done
done
[[ -f $prefix/share/doc/mtls-tools/README.md ]] || fail "README.md is not installed"

for program in $programs; do
    binary=$prefix/bin/$program
    if ldd "$binary" | grep -q 'not found'; then fail "$program: a library is not found"; fi
    if readelf -d "$binary" | grep -Eq 'RPATH|RUNPATH'; then fail "$program has a run path"; fi
    page=$prefix/share/man/man1/$program.1.gz
    [[ -f $page ]] || { fail "$program.1.gz is not installed"; continue; }
    # gzip -9n: flags byte 0 (no file name) and time stamp 0, as Debian wants.
    expect_equal "$program.1.gz header" "1f8b080000000000" "$(od -An -tx1 -N8 "$page" | tr -d ' \n')"
done

# A user's first steps: a CA made by the installed certloom.
mkdir "$work/pki"
"$prefix/bin/certloom" generate ca --name ca --common-name "My CA" --output-dir "$work/pki"
[[ -s $work/pki/ca.crt && -s $work/pki/ca.key ]] || fail "certloom made no CA files"

if [[ -x /usr/bin/man ]]; then
    for program in $programs; do
        found=$(man --manpath="$prefix/share/man" -w "$program")
        expect_equal "man -w $program" "$prefix/share/man/man1/$program.1.gz" "$found"
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$found" 2>&1 >/dev/null)
        expect_equal "warnings of $program(1)" "" "$warnings"
    done
else
    skipped+=("man (Debian package man-db) is not installed")
fi

# keyvane answers completion requests only with a configuration.
home=$work/home
mkdir -p "$home/config/keyvane"
echo 'api-base: https://127.0.0.1:1/' >"$home/config/keyvane/config.yaml"
touch "$home/config/keyvane/ca.crt" "$home/config/keyvane/client.crt" "$home/config/keyvane/client.key"
user_env=(env -i "HOME=$home" "XDG_CONFIG_HOME=$home/config" "XDG_DATA_DIRS=$prefix/share"
    "PATH=$prefix/bin:/usr/bin:/bin" "LANG=C.UTF-8" "TERM=dumb")

expected_bash='reply: get        (get [key])
reply: get-array  (get-array [key])
reply: get-map    (get-map [key])
words: package'
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
    completed=$(cd "$home" && "${user_env[@]}" bash "$drive" with-package installed "keyvane ge" keyvane ge |
        LC_ALL=C sort)
    expect_equal "bash completion of 'keyvane ge'" "$expected_bash" "$completed"
    completed=$(cd "$home" && "${user_env[@]}" bash "$drive" with-package installed \
        "keyvane-devserver --da" keyvane-devserver --da)
    expect_equal "bash completion of 'keyvane-devserver --da'" $'words: package\nreply: --data-dir' \
        "$completed"
else
    skipped+=("bash-completion is not installed")
fi

if [[ -x /usr/bin/fish ]]; then
    completed=$(cd "$home" && "${user_env[@]}" fish -c 'complete -C "keyvane ge"' | cut -f1 | LC_ALL=C sort)
    expect_equal "fish completion of 'keyvane ge'" $'get\nget-array\nget-map' "$completed"
    completed=$(cd "$home" && "${user_env[@]}" fish -c 'complete -C "keyvane-devserver --ver"' | cut -f1)
    expect_equal "fish completion of 'keyvane-devserver --ver'" "--version" "$completed"
else
    skipped+=("fish is not installed")
fi

"$cmake" --install "$build" --prefix "$work/stripped" --strip >/dev/null
for program in $programs; do
    if readelf -S "$work/stripped/bin/$program" | grep -q '\.symtab'; then
        fail "$program is not stripped"
    fi
done

if ((failures > 0)); then exit 1; fi
if ((${#skipped[@]} > 0)); then
    printf 'skipped: %s\n' "${skipped[@]}"
    exit 77
fi
echo "installed and used from $prefix"
