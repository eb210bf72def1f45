#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives watch-line's bash completion as bash does when Tab is pressed: the words of the line as
# bash splits them, the function that `complete` registered for watch-line, and what it leaves in
# COMPREPLY.
#
# usage: watch-line-completion.sh COMPLETION_FILE WATCH_LINE
set -u
completion=$1
PATH=$(dirname "$2"):$PATH
# shellcheck source=/dev/null
source "$completion"
registered=$(complete -p watch-line) || exit 1
function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registered")
failed=0

# The candidates for the last of the given words, sorted, one line.
candidates() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" watch-line "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

expect() {
    local expected=$1
    shift
    local got
    got=$(candidates "$@")
    if [[ $got != "$expected" ]]; then
        printf 'for: %s\n  expected: %s\n  got:      %s\n' "$*" "$expected" "$got"
        failed=1
    fi
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/history.txt" "$folder/hosts one.txt"

expect "--follow" watch-line --fol
expect "--matches --max-count --max-line" watch-line --ma
expect "-c" watch-line -c
expect "--color --count" watch-line --co
expect "--params --pid" watch-line --p
expect "--all-lines --all-processes" watch-line --al
expect "--secrets --switches" watch-line --s
expect "--options" watch-line --op
expect "always auto" watch-line --color a
expect "never" watch-line --color = n
# the window's names, as the program's help gives them, and lists of them
expect "Message Mode" watch-line --params M
expect "Mode,Password" watch-line --params Mode,P
expect "Mode,Message Mode,Mode Mode,Order Mode,Original Mode,Password Mode,TO Mode,User Mode,from" \
    watch-line --params Mode,
expect "Dst" watch-line --switches D
expect "Src" watch-line --switches = S
# --redact offers what is watched: the names given, or else the window's
expect "Password" watch-line --redact Pa
expect "Log" watch-line --redact Lo
expect "Log" watch-line --switches Log,Src --params User --redact L
expect "User" watch-line --params=User --redact U
expect "password" watch-line --options password,p --redact pa
# a list of names from a file, after its @
expect "@$folder/history.txt @$folder/hosts one.txt" watch-line --params "@$folder/h"
expect "@$folder/history.txt" watch-line --redact "@$folder/hi"
# the ways to follow
expect "bpf" watch-line --follow --via b
expect "bpf events scan" watch-line --follow --via ""
# numbers have no fixed values; the line itself is no file
expect "" watch-line --interval ""
expect "" watch-line -m 1
expect "" watch-line 'prog Mode='
# files after -f, with - for standard input
expect "$folder/history.txt $folder/hosts one.txt" watch-line -f "$folder/h"
expect "-" watch-line --file -
# running processes after --pid: this shell's own, and any other whose ID begins with its digits,
# as another process of the machine may have started with such an ID meanwhile
offered=$(candidates watch-line --pid "$$")
strays=$(tr ' ' '\n' <<<"$offered" | grep -v "^$$[0-9]*\$")
if [[ " $offered " != *" $$ "* || -n $strays ]]; then
    printf 'for: watch-line --pid %s\n  expected: %s and IDs beginning with it\n  got:      %s\n' \
        "$$" "$$" "$offered"
    failed=1
fi

exit "$failed"
