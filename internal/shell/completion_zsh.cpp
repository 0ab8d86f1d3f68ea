/*
 * Holds the zsh template as one raw string that CompletionScript fills in. The resulting function
 * runs the program's request command with the unquoted words before the cursor and the current
 * word, then takes a last line such as ":4" off the answer as the directive. The remaining lines
 * are split into hints and candidates, and the directive bits decide between file names,
 * directories and described candidates.
 */
#include "internal/shell/completion_script.h"

namespace shell {

std::string_view ZshScriptTemplate() {
  // The text starts right after the parenthesis because zsh looks for "#compdef" on the very first
  // line of a file. For a current word "--name=v" the script keeps "--name=" in joined, so a
  // candidate "value" is offered as "--name=value". Colons in names are escaped since _describe
  // splits name and description at a colon. The check at the end serves autoloading, where the
  // first call runs the whole file as the function's body.
  return R"script(#compdef @PROGRAM@
compdef _@PROGRAM@ @PROGRAM@

# Shell completion of @PROGRAM@ for zsh.

__@PROGRAM@_cl_trace()
{
    if [[ -n ${BASH_COMP_DEBUG_FILE:-} ]]; then
        print -r -- "$*" >>"$BASH_COMP_DEBUG_FILE"
    fi
}

_@PROGRAM@()
{
    local cur=$PREFIX answer directive=0 line name desc joined= ext
    local -a before lines candidates hints described options globs
    before=("${(@Q)words[2,CURRENT-1]}")
    __@PROGRAM@_cl_trace "completing for @PROGRAM@: cur <$cur> before <${before[*]}>"

    answer=$("${(Q)words[1]}" @REQUEST@ "${before[@]}" "$cur" 2>/dev/null)
    [[ -n $answer ]] && lines=("${(@f)answer}")
    if (( ${#lines} > 0 )) && [[ ${lines[-1]} =~ '^:[0-9]+$' ]]; then
        directive=${lines[-1]#:}
        lines[-1]=()
    fi
    for line in "${lines[@]}"; do
        if [[ $line == "@HINT_MARKER@"* ]]; then
            hints+=("${line#"@HINT_MARKER@"}")
        elif [[ -n $line ]]; then
            candidates+=("$line")
        fi
    done
    __@PROGRAM@_cl_trace "directive <$directive>, ${#candidates} candidates, ${#hints} hints"

    if (( directive & @DIRECTIVE_ERROR@ )); then
        return 1
    fi
    for line in "${hints[@]}"; do
        compadd -x "$line"
    done

    # After "--name=" the program answers with values; make whole words of them.
    if [[ $cur == -*=* ]]; then
        joined=${cur%%=*}=
    fi
    if (( directive & (@DIRECTIVE_FILTER_FILE_EXT@ | @DIRECTIVE_FILTER_DIRS@) )); then
        # File names complete the value alone.
        compset -p ${#joined}
    fi
    if (( directive & @DIRECTIVE_FILTER_FILE_EXT@ )); then
        for ext in "${candidates[@]}"; do
            globs+=(-g "*.${ext%%$'\t'*}")
        done
        _files "${globs[@]}"
        return
    fi
    if (( directive & @DIRECTIVE_FILTER_DIRS@ )); then
        if (( ${#candidates} > 0 )); then
            line=${candidates[1]%%$'\t'*}
            _files -W "${line:A}" -/
        else
            _files -/
        fi
        return
    fi

    for line in "${candidates[@]}"; do
        name=$joined${line%%$'\t'*}
        name=${name//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            desc=${line#*$'\t'}
            described+=("$name:$desc")
        else
            described+=("$name")
        fi
    done

    (( directive & @DIRECTIVE_NO_SPACE@ )) && options+=(-S '')
    local -a order=()
    (( directive & @DIRECTIVE_KEEP_ORDER@ )) && order=(-V)
    if (( ${#described} > 0 )) && _describe "${order[@]}" 'completions' described "${options[@]}"; then
        return 0
    fi
    if (( ! (directive & @DIRECTIVE_NO_FILE_COMP@) )); then
        _files
    fi
}

# Loaded from fpath, this file is the body of _@PROGRAM@: answer at once.
if [[ ${funcstack[1]-} == _@PROGRAM@ ]]; then
    _@PROGRAM@ "$@"
fi
)script";
}

}  // namespace shell
