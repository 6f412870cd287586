# Starts livekit-server in dev mode on loopback. The local service mints room tokens with the same
# key and secret, so both take them from NUBREL_LIVEKIT_KEY / NUBREL_LIVEKIT_SECRET.
export NUBREL_LIVEKIT_KEY=${NUBREL_LIVEKIT_KEY:-devkey}
export NUBREL_LIVEKIT_SECRET=${NUBREL_LIVEKIT_SECRET:-secret}

livekit_port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

livekit_start() {
  local server=$root/.cache/go-bin/livekit-server
  [ -x "$server" ] || { echo "livekit-server is missing: run scripts/bootstrap" >&2; return 1; }
  # Signalling, RTC over TCP and RTC over UDP take three neighbouring ports.
  local port=${NUBREL_LIVEKIT_PORT:-}
  if [ -z "$port" ]; then
    for port in $(seq 7880 3 7979); do
      livekit_port_free "$port" && livekit_port_free $((port + 1)) && break
    done
  fi
  local log=${NUBREL_TEST_ROOT:-/tmp}/livekit-server.log
  LIVEKIT_KEYS="$NUBREL_LIVEKIT_KEY: $NUBREL_LIVEKIT_SECRET" "$server" --dev --bind 127.0.0.1 \
    --node-ip 127.0.0.1 --port "$port" --rtc.tcp_port $((port + 1)) --udp-port $((port + 2)) \
    >"$log" 2>&1 &
  local pid=$!
  # A client that ended without leaving its room keeps livekit-server draining it for about 20 s.
  stop_commands+=("stop_process $pid 2")
  local attempt reply
  for attempt in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    reply=$(timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && printf 'GET / HTTP/1.0\r\n\r\n' >&3 && cat <&3" 2>/dev/null)
    if [[ $reply == *OK* ]]; then
      export NUBREL_LIVEKIT_URL=ws://127.0.0.1:$port
      return 0
    fi
    sleep 0.1
  done
  echo "livekit-server did not become ready on port $port:" >&2
  tail -n 20 "$log" >&2
  return 1
}

livekit_start
