#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a guide of docs/ as it is written: cram runs every command of its console blocks (indented
# by four, each command after `$ `) and compares what it prints with the lines that follow it. The
# commands run at the top of a copy of the project: links to the files of the source tree, and a
# build folder of links to this build's files, where NAME=FOLDER arguments put a folder the tests
# made under a name of the build folder (the packages of `./dev package` as `packages`). A fenced
# block would escape the run, so the guide may have none.
#   RunGuide.sh CRAM GUIDE SOURCE BUILD WORK [NAME=FOLDER...]
set -eu
cram=$1 guide=$2 source=$3 build=$4 work=$5
shift 5

if grep -n '^ *```' "$guide"; then
    echo "$guide: a fenced block is not run; indent a console block by four instead" >&2
    exit 1
fi

rm -rf "$work"
mkdir -p "$work/root/build"
for entry in "$source"/* "$source"/.[!.]*; do
    # The build folder of the copy is this build's, whichever build folders the source tree holds.
    [ -e "$entry" ] && [ "$entry" != "$build" ] && [ "$(basename "$entry")" != build ] &&
        ln -s "$entry" "$work/root/"
done
for entry in "$build"/*; do
    ln -s "$entry" "$work/root/build/"
done
for made in "$@"; do
    rm -f "$work/root/build/${made%%=*}"
    ln -s "${made#*=}" "$work/root/build/${made%%=*}"
done

# cram starts each guide in a folder of its own; the guide's commands start at the project's top.
printf '#!/bin/sh\ncd "%s" && exec /bin/sh "$@"\n' "$work/root" >"$work/shell"
chmod +x "$work/shell"
# The copy, so that cram writes what differs beside it and not into the source tree.
cp "$guide" "$work/"
exec "$cram" --indent=4 --shell="$work/shell" "$work/$(basename "$guide")"
