#!/usr/bin/env bash
# Installs the Debian packages the build needs (and any named as arguments, e.g.
# clang-format for `make format`); without root it names the command and stops.
set -eu
need=(cmake ninja-build g++ pkg-config libsqlite3-dev libncurses-dev libgtest-dev tmux
      libcairo2-dev libfontconfig-dev zlib1g-dev fonts-dejavu-core libcsv-dev poppler-utils qpdf sqlite3 libpq-dev postgresql "$@")
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
else
    echo "Missing packages. Run as root:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
fi
