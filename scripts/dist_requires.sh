#!/usr/bin/env bash
# The Debian runtime packages the programs of a distribution folder need:
#   scripts/dist_requires.sh DIST_DIR MANUAL VERSION
# writes DIST_DIR/REQUIRES.TXT (the apt-get line, then each package with the
# libraries it gives) and DIST_DIR/VANTOR.DOC, the manual MANUAL with its
# line "@REQUIRED_PACKAGES@" replaced by the apt-get line. The packages are
# those dpkg names for every shared library the loader finds for the programs
# (so the -dev packages of the build never appear), and the package of the
# monospaced font the PDF printouts use.
set -eu
dist=$1 manual=$2 version=$3

# The package that installed a file, "" when dpkg knows none (merged /usr:
# the file may be registered under /lib or /usr/lib).
package_of() {
    local path=$1 p
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        p=$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) || true
        if [ -n "$p" ]; then
            echo "${p%%,*}"
            return
        fi
    done
}

declare -A libs=()  # package -> its libraries
for f in "$dist"/*; do
    [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = "177ELF" ] || continue
    # "libx.so.1 => /lib/.../libx.so.1 (0x...)", and the loader as "/lib64/ld-linux... (0x...)"
    while read -r name arrow path _; do
        if [ "$arrow" = "=>" ]; then
            [ -e "$path" ] || { echo "dist_requires: $f: $name not found" >&2; exit 1; }
        elif [ "${name#/}" != "$name" ]; then
            path=$name
            name=${name##*/}
        else
            continue  # linux-vdso
        fi
        pkg=$(package_of "$path")
        [ -n "$pkg" ] || { echo "dist_requires: no Debian package holds $path" >&2; exit 1; }
        case " ${libs[$pkg]:-} " in *" $name "*) ;; *) libs[$pkg]="${libs[$pkg]:-} $name" ;; esac
    done < <(ldd "$f" 2>/dev/null || true)
done

font=$(fc-match -f '%{file}' 'monospace:spacing=mono' 2>/dev/null || true)
font_pkg=$( [ -n "$font" ] && package_of "$font" || true)
font_pkg=${font_pkg:-fonts-dejavu-core}

# A command folded into lines of at most WIDTH characters, each but the last
# continued with a backslash, the first indented by FIRST, the rest by REST.
continued() {
    echo "$1" | fold -s -w "$2" | sed 's/ *$//' |
        awk -v first="$3" -v rest="$4" '{ if (NR > 1) print prev " \\"; prev = (NR == 1 ? first : rest) $0 }
                                         END { print prev }'
}

packages=$(printf '%s\n' "${!libs[@]}" "$font_pkg" | sort -u | tr '\n' ' ')
install_line="apt-get install ${packages% }"

{
    echo "Vantor $version needs these Debian packages on the machine it runs on. They"
    echo "are runtime packages only (the -dev packages are needed to build it, not to"
    echo "run it). As root:"
    echo
    continued "$install_line" 72 "  " "      "
    echo
    printf '%-24s %s\n' "Package" "Libraries"
    for pkg in $(printf '%s\n' "${!libs[@]}" | sort); do
        printf '%-24s %s\n' "$pkg" "${libs[$pkg]# }"
    done
    [ -n "${libs[$font_pkg]:-}" ] || printf '%-24s %s\n' "$font_pkg" "(the monospaced font of the PDF printouts)"
} >"$dist/REQUIRES.TXT"

# The manual with the same line in its installation section.
block=$(continued "$install_line" 68 "      " "          ")
awk -v block="$block" '$0 == "@REQUIRED_PACKAGES@" { print block; next } { print }' \
    "$manual" >"$dist/VANTOR.DOC"
