#!/usr/bin/env bash
# The private PostgreSQL server of the tests: `start DIR` makes a fresh cluster in DIR/data
# (initdb, as an unprivileged user: the caller, or `postgres` when the caller is root),
# listening on a Unix socket in DIR only (no TCP), and prints the connection string;
# `stop DIR` stops it and removes DIR.
#
# As root the cluster belongs to `postgres`, who may not be able to reach DIR (a clone in
# a directory made by mktemp is mode 700): the cluster then lives in a directory of its
# own under /tmp and DIR is a symbolic link to it, so the connection string stays
# host=DIR.
set -eu
what=${1:-}
dir=${2:-}
if [ -z "$what" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|stop DIR" >&2
    exit 2
fi
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
link=$dir
cd /  # initdb and the server run as another user, who may not enter the caller's directory
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL server programs not found: run scripts/deps.sh" >&2
    exit 1
fi
# The directory the cluster really lives in: DIR, or what the link DIR points to.
real_of() { if [ -L "$1" ]; then readlink -f "$1"; else echo "$1"; fi; }
stop_in() {
    if [ -f "$1/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$1/data" -m "$2" -w stop >/dev/null 2>&1 || true; fi
}
remove() {
    local real
    real=$(real_of "$1")
    [ "$real" != "$1" ] && rm -rf "$real"
    rm -rf "$1"
}
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
case "$what" in
start)
    stop_in "$(real_of "$dir")" immediate
    remove "$dir"
    mkdir -p "$(dirname "$dir")"
    if [ "$(id -u)" -eq 0 ]; then
        real=$(mktemp -d /tmp/vantor-pg-XXXXXX)
        chown postgres: "$real"
        ln -s "$real" "$dir"
    else
        mkdir -p "$dir"
        real=$dir
    fi
    chmod 700 "$real"
    dir=$real
    as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    # Enough connections for every test running at once, each with its children; a
    # deadlock between two saves found in a tenth of a second.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=200 -c fsync=on -c deadlock_timeout=100ms" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$link dbname=postgres user=postgres"
    ;;
stop)
    stop_in "$(real_of "$dir")" fast
    remove "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
