#!/bin/sh
# Stops the server that sound_server_start.sh started and its helpers, found by their own pid
# files, and nothing else. Usage: sound_server_stop.sh <private directory>
set -u
dir=$1

# Whether a process runs; a zombie that nobody reaped has ended.
running() {
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    case "$state" in Z*) return 1 ;; esac
    return 0
}

stop_pid_file() {
    pidfile=$1
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    rm -f "$pidfile"
    [ -n "$pid" ] || return 0
    # A stopped server cannot act on SIGTERM.
    kill -CONT "$pid" 2>/dev/null
    kill "$pid" 2>/dev/null || return 0
    tries=0
    while running "$pid"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ]; then
            kill -KILL "$pid" 2>/dev/null || true
            break
        fi
        sleep 0.1
    done
}

stop_pid_file "$dir/filter-chain.pid"
stop_pid_file "$dir/wireplumber.pid"
stop_pid_file "$dir/pid"
stop_pid_file "$dir/dbus.pid"
