# PulseAudio for the sound tests: a null sink "TestSink" (its monitor is an input), a pipe source
# "TestMic" fed with a 1 kHz tone at -20 dBFS, both the defaults. Sourced by scripts/test-services;
# not started for the client of scripts/run (NUBREL_RUN=client), which plays to the user's server.
[ "${NUBREL_RUN:-}" = client ] && return 0
pulse_root=$NUBREL_TEST_ROOT/pulse
mkdir -p "$pulse_root/state" && mkdir -p -m700 "$XDG_RUNTIME_DIR/pulse"
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse PULSE_STATE_PATH=$pulse_root/state
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
export SDL_AUDIODRIVER=pulseaudio

pulse_stop() {
  [ -n "${pulse_writer_pid:-}" ] && kill "$pulse_writer_pid" 2>/dev/null
  [ -n "${pulse_zeros_pid:-}" ] && kill "$pulse_zeros_pid" 2>/dev/null
  local pid
  pid=$(cat "$PULSE_RUNTIME_PATH/pid" 2>/dev/null) || return 0
  stop_process "$pid"
}

pulse_start() {
  timeout 20 pulseaudio -D -n --exit-idle-time=-1 --disallow-exit \
    --log-target="file:$pulse_root/pulse.log" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
    >/dev/null 2>&1 || return 1
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    timeout 2 pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  timeout 5 pactl load-module module-null-sink sink_name=test_sink rate=48000 channels=2 \
    sink_properties=device.description=TestSink >/dev/null || return 1
  timeout 5 pactl load-module module-pipe-source source_name=test_mic file="$pulse_root/mic.fifo" \
    format=s16le rate=48000 channels=1 source_properties=device.description=TestMic \
    >/dev/null || return 1
  timeout 5 pactl set-default-sink test_sink && timeout 5 pactl set-default-source test_mic || return 1
  /usr/bin/python3 "$root/scripts/sound-tone-writer.py" "$pulse_root/mic.fifo" &
  pulse_writer_pid=$!
  # An idle null sink holds back a new stream's first callbacks; a stream of zeros keeps it awake.
  pacat -p -d test_sink --latency-msec=10 --format=s16le --rate=48000 --channels=2 /dev/zero \
    >/dev/null 2>&1 &
  pulse_zeros_pid=$!
  sleep 2.5
}

stop_commands+=(pulse_stop)
pulse_start || { echo "pulseaudio: start failed, see $pulse_root/pulse.log" >&2; return 1; }
