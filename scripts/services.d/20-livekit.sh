# Starts livekit-server in dev mode on loopback.
. "$root/scripts/livekit-serve.sh"

livekit_start() {
  # Signalling, RTC over TCP and RTC over UDP take three neighbouring ports.
  local port=${NUBREL_LIVEKIT_PORT:-}
  if [ -z "$port" ]; then
    for port in $(seq 7880 3 7979); do
      livekit_port_free "$port" && livekit_port_free $((port + 1)) && break
    done
  fi
  local log=${NUBREL_TEST_ROOT:-/tmp}/livekit-server.log
  if ! livekit_serve "$port" "$log"; then
    echo "livekit-server did not become ready on port $port:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
  # A client that ended without leaving its room keeps livekit-server draining it for about 20 s.
  stop_commands+=("stop_process $livekit_pid 2")
}

livekit_start
