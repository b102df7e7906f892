#!/bin/sh
# Starts a private PulseAudio daemon for the sound tests: two null sinks (44100 and 192000 Hz,
# 16-bit stereo, full volume, each with a description of its own so that the input list tells
# their monitors apart) whose monitors are the capture sources, and a native socket in the
# given directory. Usage: pulse_fixture_start.sh <private directory>
set -eu
dir=$1
# A daemon left by an earlier run of this fixture (a repeated or interrupted test run) is ours
# to stop; without this it would lose its pid file below and outlive every test run.
sh "$(dirname "$0")/pulse_fixture_stop.sh" "$dir"
rm -rf "$dir"
mkdir -p "$dir/home"
chmod 700 "$dir"

# Without norewinds a sink that rewinds when a player joins takes back monitor data that a
# recorder may already hold, and the recorder misses the first milliseconds of the new sound.
cat > "$dir/fixture.pa" <<PA
load-module module-null-sink sink_name=scope_44100 sink_properties=device.description=Scope-44100 format=s16le rate=44100 channels=2 channel_map=front-left,front-right norewinds=1
load-module module-null-sink sink_name=scope_192000 sink_properties=device.description=Scope-192000 format=s16le rate=192000 channels=2 channel_map=front-left,front-right norewinds=1
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-sink-volume scope_44100 65536
set-sink-volume scope_192000 65536
set-source-volume scope_44100.monitor 65536
set-source-volume scope_192000.monitor 65536
set-default-sink scope_44100
set-default-source scope_44100.monitor
PA

# The clients must neither start a daemon of their own nor look for a user's one.
cat > "$dir/client.conf" <<CONF
autospawn = no
enable-shm = no
CONF

export HOME="$dir/home"
export PULSE_RUNTIME_PATH="$dir"
export PULSE_STATE_PATH="$dir/home"
export PULSE_CLIENTCONFIG="$dir/client.conf"
export PULSE_SERVER="unix:$dir/native"

pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n --use-pid-file=yes \
    --realtime=no --high-priority=no --disable-shm=yes --log-target=file:"$dir/daemon.log" \
    -F "$dir/fixture.pa"

# The daemon answers once its socket is up.
tries=0
until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "The PulseAudio daemon did not answer; its log follows." >&2
        cat "$dir/daemon.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
