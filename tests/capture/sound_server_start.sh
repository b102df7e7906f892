#!/bin/sh
# Starts a private sound server for the sound tests, answering the PulseAudio protocol on a socket
# in the given directory: PulseAudio itself, or PipeWire with its pulse protocol module and
# WirePlumber on a session bus of their own. Either offers three null sinks (44100, 48000 and
# 192000 Hz, 16-bit stereo, full volume, each with a description of its own so that the input list
# tells their monitors apart) whose monitors are the capture sources; scope_44100's is the default.
# Those never rewind; two more, scope_rewinds_48000 and scope_rewinds_192000 ("Scope-rewinds-…"),
# are made the ordinary way, with rewinds, as a sound card's output is: a player that joins makes
# them take back what they had rendered ahead, which moves their monitors' latency.
# PipeWire adds a known device under test: the sink scope_lowpass_48000 ("Scope-lowpass-48000")
# passes its left channel through a biquad lowpass at 1000 Hz with 3 dB of resonance (the
# filter chain's own lowpass, whose "Q" is a resonance in dB) and copies its right channel, into
# the null sink scope_chain_48000 ("Scope-chain-48000"), whose monitor is captured.
#
# Usage: sound_server_start.sh pulseaudio|pipewire <private directory>
#
# The directory keeps the server's pid in `pid` (the process a test kills or stops to lose the
# server), the pids of its helpers in `*.pid`, the kind in `kind` and the logs.
set -eu
kind=$1
dir=$2
# A server left by an earlier run of this fixture (a repeated or interrupted test run) is ours
# to stop; without this it would lose its pid file below and outlive every test run.
sh "$(dirname "$0")/sound_server_stop.sh" "$dir"
rm -rf "$dir"
mkdir -p "$dir/home" "$dir/runtime" "$dir/config"
chmod 700 "$dir" "$dir/runtime"
echo "$kind" >"$dir/kind"

# The clients must neither start a server of their own nor look for a user's one.
cat >"$dir/client.conf" <<CONF
autospawn = no
enable-shm = no
CONF

export HOME="$dir/home"
export XDG_RUNTIME_DIR="$dir/runtime"
export XDG_CONFIG_HOME="$dir/config"
export XDG_STATE_HOME="$dir/home"
export PULSE_RUNTIME_PATH="$dir"
export PULSE_STATE_PATH="$dir/home"
export PULSE_CLIENTCONFIG="$dir/client.conf"
export PULSE_SERVER="unix:$dir/native"

start_pulseaudio() {
    # Without norewinds a sink that rewinds when a player joins takes back monitor data that a
    # recorder may already hold, and the recorder misses the first milliseconds of the new sound.
    cat >"$dir/fixture.pa" <<PA
load-module module-null-sink sink_name=scope_44100 sink_properties=device.description=Scope-44100 format=s16le rate=44100 channels=2 channel_map=front-left,front-right norewinds=1
load-module module-null-sink sink_name=scope_48000 sink_properties=device.description=Scope-48000 format=s16le rate=48000 channels=2 channel_map=front-left,front-right norewinds=1
load-module module-null-sink sink_name=scope_192000 sink_properties=device.description=Scope-192000 format=s16le rate=192000 channels=2 channel_map=front-left,front-right norewinds=1
load-module module-null-sink sink_name=scope_rewinds_48000 sink_properties=device.description=Scope-rewinds-48000 format=s16le rate=48000 channels=2 channel_map=front-left,front-right
load-module module-null-sink sink_name=scope_rewinds_192000 sink_properties=device.description=Scope-rewinds-192000 format=s16le rate=192000 channels=2 channel_map=front-left,front-right
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
PA
    pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n --use-pid-file=yes \
        --realtime=no --high-priority=no --disable-shm=yes --log-target=file:"$dir/daemon.log" \
        -F "$dir/fixture.pa"
}

start_pipewire() {
    # One PipeWire process holds the graph and the pulse protocol module, so that killing or
    # stopping `pid` takes the whole server away, as with PulseAudio. The graph may run at each
    # sink's own rate, so that a stream at that rate passes without resampling, bit-exact.
    cat >"$dir/config/pipewire.conf" <<CONF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 44100 48000 192000 ]
    # A player's buffer is held to four times this limit; at 8192 frames it is 43 ms at 192 kHz, and
    # a player that waits longer for the processor runs dry: the sink plays silence, which the
    # monitor faithfully passes on into a signal the tests compare. The graph's own quantum keeps
    # its default.
    default.clock.quantum-limit = 65536
    mem.allow-mlock = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
    { name = libpipewire-module-protocol-pulse
      args = { server.address = [ "unix:$dir/native" ] } }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
]
CONF
    dbus-daemon --session --fork --address="unix:path=$dir/bus" --print-pid=3 \
        3>"$dir/dbus.pid" </dev/null >/dev/null 2>&1
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
    pipewire -c "$dir/config/pipewire.conf" </dev/null >"$dir/daemon.log" 2>&1 &
    echo $! >"$dir/pid"
    tries=0
    until [ -S "$dir/runtime/pipewire-0" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || return 1
        sleep 0.1
    done
    # WirePlumber links streams to the sinks and sources; without it nothing would flow.
    wireplumber </dev/null >"$dir/wireplumber.log" 2>&1 &
    echo $! >"$dir/wireplumber.pid"
}

# The filter chain runs as a client of its own, started once the sink it plays into is there: a
# chain whose output finds no sink gives up.
start_filter_chain() {
    cat >"$dir/config/filter-chain.conf" <<CONF
context.properties = { mem.allow-mlock = false }
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-filter-chain
      args = {
          node.description = "Scope-lowpass-48000"
          media.name = "Scope-lowpass-48000"
          audio.rate = 48000
          audio.channels = 2
          audio.position = [ FL FR ]
          filter.graph = {
              nodes = [
                  { type = builtin name = lowpass label = bq_lowpass
                    control = { "Freq" = 1000.0 "Q" = 3.0 } }
                  { type = builtin name = straight label = mixer }
              ]
              inputs = [ "lowpass:In" "straight:In 1" ]
              outputs = [ "lowpass:Out" "straight:Out" ]
          }
          capture.props = {
              node.name = "scope_lowpass_48000"
              node.description = "Scope-lowpass-48000"
              media.class = Audio/Sink
              node.group = scope-chain
          }
          playback.props = {
              node.name = "scope_lowpass_48000.output"
              node.passive = true
              target.object = "scope_chain_48000"
              node.group = scope-chain
              node.dont-reconnect = true
          }
      } }
]
CONF
    pipewire -c "$dir/config/filter-chain.conf" </dev/null >"$dir/filter-chain.log" 2>&1 &
    echo $! >"$dir/filter-chain.pid"
    tries=0
    until pactl list sinks short 2>/dev/null | grep -q scope_lowpass_48000; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ]; then
            echo "The filter chain did not come up; its log follows." >&2
            cat "$dir/filter-chain.log" >&2 || true
            return 1
        fi
        sleep 0.1
    done
}

case "$kind" in
pulseaudio) start_pulseaudio ;;
pipewire) start_pipewire ;;
*)
    echo "unknown sound server kind: $kind" >&2
    exit 2
    ;;
esac

# The server answers once its socket is up.
tries=0
until timeout 5 pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "The $kind server did not answer; its logs follow." >&2
        cat "$dir"/*.log >&2 || true
        exit 1
    fi
    sleep 0.1
done

if [ "$kind" = pipewire ]; then
    # PipeWire's sinks have no rewinds to turn off; the second pair keeps the names the tests use.
    # The end of the filter chain; the chain's output waits for it by name. The chain and its
    # sink keep one clock (one group), so that nothing between them is resampled to follow another.
    pactl load-module module-null-sink sink_name=scope_chain_48000 \
        sink_properties="device.description=Scope-chain-48000 node.group=scope-chain" format=s16le rate=48000 channels=2 \
        channel_map=front-left,front-right >/dev/null
    for name in 44100 48000 192000 rewinds_48000 rewinds_192000; do
        rate=${name#rewinds_}
        description=$(echo "Scope-$name" | tr _ -)
        pactl load-module module-null-sink sink_name=scope_$name \
            sink_properties=device.description=$description format=s16le rate=$rate channels=2 \
            channel_map=front-left,front-right >/dev/null
    done
    start_filter_chain
fi
for name in 44100 48000 192000 rewinds_48000 rewinds_192000; do
    pactl set-sink-volume scope_$name 65536
    pactl set-source-volume scope_$name.monitor 65536
done
if [ "$kind" = pipewire ]; then
    pactl set-sink-volume scope_lowpass_48000 65536
    pactl set-sink-volume scope_chain_48000 65536
    pactl set-source-volume scope_chain_48000.monitor 65536
fi
pactl set-default-sink scope_44100
pactl set-default-source scope_44100.monitor
