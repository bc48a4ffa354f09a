#!/usr/bin/env bash
# Keeps the rooms of the program one-way. A room is a folder; ROOMS lists
# them bottom up, and a file may include headers of its own room and of the
# rooms before it, never of a room after it. A file is in the room of the
# longest folder of ROOMS its path starts with (records/layouts/x.h is in
# records/layouts, records/x.h in records, platform/recman/x.h in platform).
#
# A header named *_internal.h belongs to its folder: only files of that same
# folder include it.
#
# The installer is a program of its own: it includes only platform/ and
# itself. tests/, bench/ and fuzz/ may include anything and are not checked.
#
# Prints every offending line (file:line: the include, and why) and fails.
#
# Usage: scripts/check_includes.sh [DIR]   (DIR: another tree laid out the same way)
set -u

ROOMS="platform shell records records/layouts stock masters documents reports app tools"
OWN_PROGRAM=installer
OWN_PROGRAM_USES=platform

if [ $# -gt 0 ]; then
    cd "$1" || exit 2
    list_files() {
        # shellcheck disable=SC2086
        find $ROOMS $OWN_PROGRAM -name '*.cpp' -o -name '*.h' 2>/dev/null | sort -u
    }
else
    cd "$(dirname "$0")/.."
    list_files() {
        local r pats=()
        for r in $ROOMS $OWN_PROGRAM; do pats+=("$r/*"); done
        git ls-files "${pats[@]}" | grep -E '\.(cpp|h)$'
    }
fi

# Prints the room of a path (its folder in ROOMS, or the installer's), or
# nothing when it is in none.
room_of() {
    local f=$1 r best=
    case $f in "$OWN_PROGRAM"/*) echo "$OWN_PROGRAM"; return;; esac
    for r in $ROOMS; do
        case $f in "$r"/*) [ ${#r} -gt ${#best} ] && best=$r;; esac
    done
    echo "$best"
}

# The position of a room in ROOMS, from 1.
level_of() {
    local n=0 r
    for r in $ROOMS; do
        n=$((n + 1))
        [ "$r" = "$1" ] && { echo $n; return; }
    done
    echo 0
}

bad=0
while IFS= read -r file; do
    from=$(room_of "$file")
    [ -z "$from" ] && continue
    while IFS=: read -r line text; do
        inc=${text#*\"}
        inc=${inc%%\"*}
        why=
        case $inc in
            *_internal.h)
                [ "${inc%/*}" = "${file%/*}" ] || why="internal to ${inc%/*}/"
                ;;
        esac
        to=$(room_of "$inc")
        if [ -z "$why" ] && [ -n "$to" ]; then
            if [ "$from" = "$OWN_PROGRAM" ]; then
                [ "$to" = "$OWN_PROGRAM" ] || [ "$to" = "$OWN_PROGRAM_USES" ] ||
                    why="$from includes $to"
            elif [ "$to" = "$OWN_PROGRAM" ] || [ "$(level_of "$to")" -gt "$(level_of "$from")" ]; then
                why="$from includes $to"
            fi
        fi
        if [ -n "$why" ]; then
            echo "$file:$line: $text  ($why)"
            bad=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(list_files)

if [ $bad != 0 ]; then
    echo "Includes must run one way: a room includes only its own headers and lower rooms',"
    echo "and a *_internal.h only its own folder. See README.md, \"For developers\"."
    exit 1
fi
