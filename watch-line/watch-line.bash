# SPDX-License-Identifier: MIT
# bash completion for watch-line: its options; files after -f, process IDs after --pid, the
# choices of --color; after --params, --switches and --redact the watched names, the window's as
# `watch-line --help` names them, or for --redact those given on the line so far; a file after
# the @ of a list of names.

# The names of one list in watch-line's help: "parameters" or "switches".
_watch_line_window_names() {
    "$1" --help 2>/dev/null | sed -n "s/^  $2 *//p" | tr ',' ' '
}

# The values given on the command line so far to the options named.
_watch_line_given() {
    local i word names=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        for option in "$@"; do
            if [[ $word == "$option" ]]; then
                [[ ${COMP_WORDS[i + 1]} == = ]] && ((i++))
                names+=("${COMP_WORDS[i + 1]//,/ }")
            fi
        done
    done
    echo "${names[*]}"
}

_watch_line() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash sets `--option=value` apart at the `=`.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    local program=${COMP_WORDS[0]} names
    case $prev in
    -f | --file)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        [[ - == "$cur"* ]] && COMPREPLY+=(-)
        return
        ;;
    --pid)
        COMPREPLY=($(compgen -W "$(cd /proc && printf '%s\n' [0-9]*)" -- "$cur"))
        return
        ;;
    --params | --switches | --options | --redact)
        if [[ $cur == @* ]]; then
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -P @ -- "${cur#@}"))
            return
        fi
        ;;&
    --params)
        names=$(_watch_line_window_names "$program" parameters)
        ;;
    --switches)
        names=$(_watch_line_window_names "$program" switches)
        ;;
    --options)
        names=
        ;;
    --redact)
        names=$(_watch_line_given --params --switches --options)
        [[ -n $names ]] || names="$(_watch_line_window_names "$program" parameters) \
$(_watch_line_window_names "$program" switches)"
        ;;
    --color)
        COMPREPLY=($(compgen -W "auto always never" -- "$cur"))
        return
        ;;
    --interval | -m | --max-count | --max-line)
        COMPREPLY=()
        return
        ;;
    --via)
        COMPREPLY=($(compgen -W "bpf events scan" -- "$cur"))
        return
        ;;
    *)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-f --file --pid --all-processes --follow --interval --via --json
                -o --matches -c --count --all-lines -q --quiet -m --max-count --color --exact
                --params --switches --options --redact --secrets --journal --max-line -h --help
                --version" -- "$cur"))
        fi
        return
        ;;
    esac
    # A list of names set apart by commas: the last one is completed, and may be followed by more.
    local done=
    [[ $cur == *,* ]] && done=${cur%,*},
    compopt -o nospace 2>/dev/null
    COMPREPLY=($(compgen -W "$names" -P "$done" -- "${cur##*,}"))
}

complete -F _watch_line watch-line
