#!/bin/sh
# Stops the daemon that pulse_fixture_start.sh started, found by its own pid file, and nothing
# else. Usage: pulse_fixture_stop.sh <private directory>
set -u
dir=$1
pidfile="$dir/pid"
[ -f "$pidfile" ] || exit 0
pid=$(cat "$pidfile")
[ -n "$pid" ] || exit 0
kill "$pid" 2>/dev/null || exit 0
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        kill -KILL "$pid" 2>/dev/null || true
        break
    fi
    sleep 0.1
done
rm -f "$pidfile"
