#include "internal/shell/completion_script.h"

namespace shell {

std::string_view FishScriptTemplate() {
  return R"script(# Shell completion of @PROGRAM@ for fish.

function __@PROGRAM_ID@_cl_trace
    if test -n "$BASH_COMP_DEBUG_FILE"
        echo "$argv" >>"$BASH_COMP_DEBUG_FILE"
    end
end

# Asks the program about the line up to the cursor, once per line: fish
# evaluates several conditions for one completion.
function __@PROGRAM_ID@_cl_fetch
    set -l line (commandline -cp)
    if test "$line" = "$__@PROGRAM_ID@_cl_line"
        return 0
    end
    set -g __@PROGRAM_ID@_cl_line $line
    set -g __@PROGRAM_ID@_cl_directive 0
    set -g __@PROGRAM_ID@_cl_candidates

    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l program $words[1]
    set -e words[1]
    __@PROGRAM_ID@_cl_trace "completing for @PROGRAM@: cur <$cur> before <$words>"

    set -l answer (@ACTIVE_HELP_VAR@=0 $program @REQUEST@ $words "$cur" 2>/dev/null)
    or begin
        __@PROGRAM_ID@_cl_trace "the request failed"
        set -g __@PROGRAM_ID@_cl_directive @DIRECTIVE_ERROR@
        return 0
    end
    if test (count $answer) -gt 0; and string match -qr '^:[0-9]+$' -- $answer[-1]
        set -g __@PROGRAM_ID@_cl_directive (string sub -s 2 -- $answer[-1])
        set -e answer[-1]
    end
    set -l directive $__@PROGRAM_ID@_cl_directive
    __@PROGRAM_ID@_cl_trace "directive <$directive>, "(count $answer)" lines"
    if __@PROGRAM_ID@_cl_bit @DIRECTIVE_ERROR@
        return 0
    end

    # After "--name=" the program answers with values; make whole words of them.
    set -l joined ''
    if string match -q -- '-*=*' "$cur"
        set joined (string replace -r '=.*' '=' -- "$cur")
    end
    set -l candidates
    for line in $answer
        if test -n "$line"; and not string match -q -- '@HINT_MARKER@*' "$line"
            set -a candidates "$joined$line"
        end
    end

    # A lone candidate keeps fish from adding a space only with a sibling
    # that extends it.
    if __@PROGRAM_ID@_cl_bit @DIRECTIVE_NO_SPACE@; and test (count $candidates) -eq 1
        set -l name (string split -m 1 \t -- $candidates[1])[1]
        if not string match -qr '[@=/:.,]$' -- "$name"
            set -a candidates "$name."
        end
    end
    set -g __@PROGRAM_ID@_cl_candidates $candidates
end

function __@PROGRAM_ID@_cl_bit -a bit
    test (math "bitand($__@PROGRAM_ID@_cl_directive, $bit)") -ne 0
end

# Fish's own file completion is left on for the two filters, and when the
# program offers nothing and does not forbid it.
function __@PROGRAM_ID@_cl_files_allowed
    __@PROGRAM_ID@_cl_fetch
    __@PROGRAM_ID@_cl_bit @DIRECTIVE_ERROR@; and return 1
    __@PROGRAM_ID@_cl_bit @DIRECTIVE_FILTER_FILE_EXT@; and return 0
    __@PROGRAM_ID@_cl_bit @DIRECTIVE_FILTER_DIRS@; and return 0
    __@PROGRAM_ID@_cl_bit @DIRECTIVE_NO_FILE_COMP@; and return 1
    test (count $__@PROGRAM_ID@_cl_candidates) -eq 0
end

function __@PROGRAM_ID@_cl_sorted
    not __@PROGRAM_ID@_cl_files_allowed; and not __@PROGRAM_ID@_cl_bit @DIRECTIVE_KEEP_ORDER@
end

function __@PROGRAM_ID@_cl_in_order
    not __@PROGRAM_ID@_cl_files_allowed; and __@PROGRAM_ID@_cl_bit @DIRECTIVE_KEEP_ORDER@
end

function __@PROGRAM_ID@_cl_candidates
    __@PROGRAM_ID@_cl_fetch
    string join \n -- $__@PROGRAM_ID@_cl_candidates
end

complete -c @PROGRAM@ -e
complete -c @PROGRAM@ -n '__@PROGRAM_ID@_cl_sorted' -f -a '(__@PROGRAM_ID@_cl_candidates)'
complete -c @PROGRAM@ -n '__@PROGRAM_ID@_cl_in_order' -f -k -a '(__@PROGRAM_ID@_cl_candidates)'
)script";
}

}  // namespace shell
