#!/usr/bin/env bash
# Keeps the rooms of the program one-way: a file may include headers of its
# own room and of the rooms below it, never of a room above. Prints every
# offending line (file:line: the include, and the two rooms) and fails.
#
# Rooms, bottom up (README.md, "For developers"):
#   1 platform   platform/ (the PC on Linux, the record manager)
#   2 toolkit    shell/ (screen, keyboard, boxes, menus, calculator, memo editor)
#   3 records    records/ (record framework: files, fields, forms, record screen)
#   4 layouts    records/layouts/ (the record layouts of the data files)
#   5 stock      stock/
#   6 masters    masters/
#   7 documents  documents/
#   8 reports    reports/
#   9 top        start-up, main-menu tables, dispatch, the programs' main()s and the
#                sample-data program (app/, tools/)
# installer/ is a program of its own: it includes only platform/ and itself.
# tests/ and bench/ may include anything.
#
# Usage: scripts/check_includes.sh [DIR]   (DIR: another tree laid out the same way)
set -u
if [ $# -gt 0 ]; then
    cd "$1" || exit 2
    list_files() { find app tools platform shell records stock masters documents reports installer \
                       -name '*.cpp' -o -name '*.h' 2>/dev/null | sort; }
else
    cd "$(dirname "$0")/.."
    list_files() { git ls-files 'app/*' 'tools/*' 'platform/*' 'shell/*' 'records/*' 'stock/*' 'masters/*' \
                       'documents/*' 'reports/*' 'installer/*' | grep -E '\.(cpp|h)$'; }
fi

# The top: files of shell/ that bind the screens to the menu and start the program.
TOP_FILES="app/ tools/"
# Leaves: headers that include nothing of the program, usable from any room
# above the toolkit. Amount in words is printed by reports and shown by the
# documents' totals box.
LEAF_FILES=""

room_of() {
    local f=$1 t
    for t in $TOP_FILES; do
        case $f in "$t"*) echo 9; return;; esac
    done
    for t in $LEAF_FILES; do
        [ "$f" = "$t" ] && { echo 2; return; }
    done
    case $f in
        platform/*) echo 1;;
        shell/*) echo 2;;
        records/layouts/*) echo 4;;
        records/*) echo 3;;
        stock/*) echo 5;;
        masters/*) echo 6;;
        documents/*) echo 7;;
        reports/*) echo 8;;
        installer/*) echo I;;
        *) echo -;;
    esac
}

room_name() {
    case $1 in
        1) echo platform;; 2) echo toolkit;; 3) echo records;; 4) echo layouts;;
        5) echo stock;; 6) echo masters;; 7) echo documents;; 8) echo reports;;
        9) echo top;; I) echo installer;; *) echo "?";;
    esac
}

bad=0
while IFS= read -r file; do
    from=$(room_of "$file")
    [ "$from" = - ] && continue
    while IFS=: read -r line text; do
        inc=${text#*\"}
        inc=${inc%%\"*}
        to=$(room_of "$inc")
        [ "$to" = - ] && continue
        ok=1
        if [ "$from" = I ]; then
            [ "$to" = I ] || [ "$to" = 1 ] || ok=0
        elif [ "$to" = I ] || [ "$to" -gt "$from" ]; then
            ok=0
        fi
        if [ $ok = 0 ]; then
            echo "$file:$line: $text  ($(room_name "$from") includes $(room_name "$to"))"
            bad=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(list_files)

if [ $bad != 0 ]; then
    echo "Includes must run one way: a room includes only its own headers and lower rooms'."
    echo "See README.md, \"For developers\"."
    exit 1
fi
