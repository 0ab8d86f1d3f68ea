# Types KEYS into an interactive zsh that has loaded SCRIPT, and prints the
# terminal output. Ctrl-X lists the completions for the line, Ctrl-Y
# completes it; both end with a line "@@END<buffer>".
#   zsh -f drive.zsh SCRIPT KEYS
zmodload zsh/zpty || exit 3
zpty shell zsh -f -i || exit 4
zpty -w shell 'PS1="> "; bindkey -e; autoload -U compinit; compinit -u -D; source '${(q)1}
zpty -w shell 'probe_list() { zle list-choices; zle -R; zle -I; print -r -- "@@E""ND<$BUFFER>"; }; zle -N probe_list; bindkey "^X" probe_list'
zpty -w shell 'probe_insert() { zle complete-word; zle -I; print -r -- "@@E""ND<$BUFFER>"; }; zle -N probe_insert; bindkey "^Y" probe_insert'
zpty -w -n shell "$2"
zpty -r shell output '*@@END<*>*'
print -r -- "$output"
zpty -d shell
