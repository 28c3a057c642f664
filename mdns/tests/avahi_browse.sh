#!/bin/sh
# Resolves DNS-SD services with avahi-browse, as an ordinary Linux desktop on
# the network would. Meant to run inside a network namespace made by the test:
# it starts a private D-Bus system bus and its own avahi-daemon in private
# mount and PID namespaces, so that nothing of the machine's own bus or
# daemon is touched and every process it started ends with it.
#
# Usage: avahi_browse.sh TRIES TYPE...
#   Prints the parsable resolved lines ("=;...") of every TYPE, trying each
#   type up to TRIES times until a resolved line appears. Exit 0 when every
#   type was resolved, 1 when one was not, 77 when avahi cannot run here.
PATH="$PATH:/usr/sbin:/sbin"
if [ "$1" != "--inside" ]; then
    for tool in avahi-daemon avahi-browse dbus-daemon unshare; do
        command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool"; exit 77; }
    done
    exec unshare --mount --pid --fork --kill-child /bin/sh "$0" --inside "$@"
fi
shift
tries="$1"
shift

mount -t tmpfs -o mode=0755 tmpfs /run || exit 77
mkdir -p /run/dbus /run/avahi-daemon || exit 77
dbus-daemon --system --nofork --nopidfile >/dev/null 2>&1 &
for _ in $(seq 1 100); do
    [ -S /run/dbus/system_bus_socket ] && break
    sleep 0.05
done
avahi-daemon --no-chroot --no-drop-root --no-rlimits >/dev/null 2>&1 &

# Wait (bounded) until the daemon answers on the bus.
up=0
for _ in $(seq 1 100); do
    if avahi-browse --all --terminate --parsable >/dev/null 2>&1; then
        up=1
        break
    fi
    sleep 0.1
done
[ "$up" = 1 ] || { echo "avahi-daemon did not come up"; exit 77; }

status=0
for type in "$@"; do
    found=0
    for _ in $(seq 1 "$tries"); do
        out=$(avahi-browse --resolve --terminate --parsable --no-db-lookup "$type" 2>&1)
        if printf '%s\n' "$out" | grep -q '^='; then
            printf '%s\n' "$out" | grep '^='
            found=1
            break
        fi
    done
    [ "$found" = 1 ] || { echo "not resolved: $type"; status=1; }
done
exit $status
