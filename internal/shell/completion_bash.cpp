#include "internal/shell/completion_script.h"

namespace shell {

std::string_view BashScriptTemplate() {
  return R"script(# Shell completion of @PROGRAM@ for bash.

__@PROGRAM@_cl_trace()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE-} ]]; then
        printf '%s\n' "$*" >>"$BASH_COMP_DEBUG_FILE"
    fi
}

__@PROGRAM@_cl_compopt()
{
    if [[ $(type -t compopt) == builtin ]]; then
        compopt "$@" 2>/dev/null
    fi
}

# Without the bash-completion package: splits the line up to the cursor into
# words like its _init_completion -n =: does, keeping "=" and ":" inside words.
__@PROGRAM@_cl_init()
{
    local line=${COMP_LINE:0:COMP_POINT} pos=0 i token part glued
    words=()
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        token=${COMP_WORDS[i]}
        glued=1
        while ((pos < ${#line})) && [[ ${line:pos:1} == [[:space:]] ]]; do
            pos=$((pos + 1))
            glued=0
        done
        if ((pos >= ${#line})); then
            words+=("")
            break
        fi
        part=${line:pos:${#token}}
        pos=$((pos + ${#part}))
        if ((glued && ${#words[@]} > 0)) && [[ ${words[-1]} == *[=:] || $part == [=:]* ]]; then
            words[-1]+=$part
        else
            words+=("$part")
        fi
        ((pos >= ${#line})) && break
    done
    ((${#words[@]} > 0)) || words=("")
    cword=$((${#words[@]} - 1))
    cur=${words[cword]}
    prev=
    ((cword > 0)) && prev=${words[cword - 1]}
    return 0
}

# Files with one of the extensions (joined by "|"), and directories.
__@PROGRAM@_cl_files()
{
    if declare -F _filedir >/dev/null; then
        _filedir "$1"
        return
    fi
    local restore
    restore=$(shopt -p extglob)
    shopt -s extglob
    mapfile -t COMPREPLY < <(compgen -f -X "!*.@($1)" -- "$cur"; compgen -d -- "$cur")
    eval "$restore"
    __@PROGRAM@_cl_compopt -o filenames
}

# Directories, inside the directory $1 when it is given.
__@PROGRAM@_cl_dirs()
{
    if [[ -n $1 ]]; then
        pushd -- "$1" >/dev/null 2>&1 || return
    fi
    if declare -F _filedir >/dev/null; then
        _filedir -d
    else
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        __@PROGRAM@_cl_compopt -o filenames
    fi
    if [[ -n $1 ]]; then
        popd >/dev/null 2>&1
    fi
}

# Several candidates: name, two spaces and the description in parentheses,
# fitted to the terminal's width. Names are aligned only when that leaves
# room for more than 8 characters of description; otherwise each description
# gets what its own line leaves.
__@PROGRAM@_cl_describe()
{
    local cols=${COLUMNS:-80} longest=0 i name desc room
    for name in "${names[@]}"; do
        ((${#name} > longest)) && longest=${#name}
    done
    COMPREPLY=()
    for i in "${!names[@]}"; do
        name=${names[i]}
        desc=${descs[i]}
        room=$((cols - longest - 4))
        if ((room > 8)); then
            [[ -n $desc ]] && printf -v name '%-*s' "$longest" "$name"
        else
            room=$((cols - ${#name} - 4))
        fi
        if ((room > 0)) && [[ -n $desc ]]; then
            if ((${#desc} > room)); then
                desc="${desc:0:room-1}…"
            fi
            name+="  ($desc)"
        fi
        COMPREPLY+=("$name")
    done
}

__start_@PROGRAM@()
{
    local cur prev words cword split
    COMPREPLY=()
    if declare -F _init_completion >/dev/null; then
        _init_completion -n =: || return
    else
        __@PROGRAM@_cl_init
    fi
    __@PROGRAM@_cl_trace "completing for @PROGRAM@: cur <$cur> cword <$cword> words <${words[*]}>"

    local answer directive=0 line
    answer=$("${words[0]}" @REQUEST@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null)
    local -a lines=() candidates=() hints=()
    if [[ -n $answer ]]; then
        mapfile -t lines <<<"$answer"
    fi
    if ((${#lines[@]} > 0)) && [[ ${lines[-1]} =~ ^:([0-9]+)$ ]]; then
        directive=${BASH_REMATCH[1]}
        unset 'lines[-1]'
    fi
    for line in "${lines[@]}"; do
        if [[ $line == "@HINT_MARKER@"* ]]; then
            hints+=("${line#"@HINT_MARKER@"}")
        elif [[ -n $line ]]; then
            candidates+=("$line")
        fi
    done
    __@PROGRAM@_cl_trace "directive <$directive>, ${#candidates[@]} candidates, ${#hints[@]} hints"

    if ((directive & @DIRECTIVE_ERROR@)); then
        __@PROGRAM@_cl_compopt +o default
        return
    fi
    if ((directive & @DIRECTIVE_NO_SPACE@)); then
        __@PROGRAM@_cl_compopt -o nospace
    fi
    if ((directive & @DIRECTIVE_KEEP_ORDER@)) &&
        ((BASH_VERSINFO[0] > 4 || (BASH_VERSINFO[0] == 4 && BASH_VERSINFO[1] >= 4))); then
        __@PROGRAM@_cl_compopt -o nosort
    fi
    if ((directive & @DIRECTIVE_NO_FILE_COMP@)); then
        __@PROGRAM@_cl_compopt +o default
    fi

    # After "--name=" the program answers with values; make whole words of them.
    local joined=
    if [[ $cur == -*=* ]]; then
        joined=${cur%%=*}=
    fi
    if ((directive & (@DIRECTIVE_FILTER_FILE_EXT@ | @DIRECTIVE_FILTER_DIRS@))); then
        # File names complete the value alone; bash keeps "--name=" itself
        # when "=" breaks words.
        cur=${cur#"$joined"}
        if ((directive & @DIRECTIVE_FILTER_FILE_EXT@)); then
            local extensions=
            for line in "${candidates[@]}"; do
                extensions+=${extensions:+|}${line%%$'\t'*}
            done
            __@PROGRAM@_cl_files "$extensions"
        else
            line=${candidates[0]-}
            __@PROGRAM@_cl_dirs "${line%%$'\t'*}"
        fi
        if [[ -n $joined && $COMP_WORDBREAKS != *=* ]]; then
            COMPREPLY=("${COMPREPLY[@]/#/$joined}")
        fi
        return
    fi
    local -a names=() descs=()
    local name desc
    for line in "${candidates[@]}"; do
        name=$joined${line%%$'\t'*}
        desc=
        [[ $line == *$'\t'* ]] && desc=${line#*$'\t'}
        [[ $name == "$cur"* ]] || continue
        names+=("$name")
        descs+=("$desc")
    done

    # bash replaces only the part of the word after its last "=" or ":" break.
    local breaks= kept=
    [[ $COMP_WORDBREAKS == *=* ]] && breaks+='='
    [[ $COMP_WORDBREAKS == *:* ]] && breaks+=':'
    if [[ -n $breaks && $cur == *[$breaks]* ]]; then
        kept=${cur%"${cur##*[$breaks]}"}
    fi
    local i
    for i in "${!names[@]}"; do
        names[i]=${names[i]#"$kept"}
    done

    if ((${#names[@]} == 1)); then
        printf -v name '%q' "${names[0]}"
        COMPREPLY=("$name")
    elif ((${#names[@]} > 1)); then
        if [[ ${COMP_TYPE-} == 37 || ${COMP_TYPE-} == 42 ]]; then
            # Menu and insert-all modes insert the entries themselves.
            COMPREPLY=("${names[@]}")
        else
            __@PROGRAM@_cl_describe
        fi
    fi

    # Hints show on the second TAB, as extra entries of the list.
    if [[ ${COMP_TYPE-} == 63 ]] && ((${#hints[@]} > 0)); then
        COMPREPLY+=("${hints[@]}")
        ((${#COMPREPLY[@]} == 1)) && COMPREPLY+=(" ")
    fi
    __@PROGRAM@_cl_trace "offering ${#COMPREPLY[@]}: ${COMPREPLY[*]}"
}

if [[ $(type -t compopt) == builtin ]]; then
    complete -o default -F __start_@PROGRAM@ @PROGRAM@
else
    complete -o default -o nospace -F __start_@PROGRAM@ @PROGRAM@
fi
)script";
}

}  // namespace shell
