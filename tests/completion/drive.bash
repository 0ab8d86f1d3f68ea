# Drives one completion the way readline does and prints what it computed.
#   bash drive.bash with-package|without-package SCRIPT LINE WORD...
# The words are COMP_WORDS as bash splits LINE, the last one under the cursor
# at the end of LINE. Prints which word splitter ran, then one line per
# COMPREPLY entry. With SCRIPT "installed" (and the package) nothing is
# sourced: the package's default completion loads the program's installed
# script, as on the first TAB.
mode=$1 script=$2 line=$3
shift 3
if [[ $mode == with-package ]]; then
    source /usr/share/bash-completion/bash_completion || exit 3
fi
if [[ $script == installed ]]; then
    loader=$(complete -p -D) || exit 4
    loader=${loader#*-F }
    "${loader%% *}" "$1"
    [[ $? == 124 ]] || exit 4
else
    source "$script" || exit 4
fi

COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
COMP_TYPE=9
COMP_KEY=9
COLUMNS=80

registered=$(complete -p "${COMP_WORDS[0]}") || exit 5
function=${registered#*-F }
function=${function%% *}
if declare -F _init_completion >/dev/null; then
    echo "words: package"
else
    echo "words: own"
fi
COMPREPLY=()
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
for entry in "${COMPREPLY[@]}"; do
    printf 'reply: %s\n' "$entry"
done
