# Sourced. livekit_serve PORT LOG starts livekit-server in dev mode on loopback: signalling on PORT,
# RTC over TCP and UDP on the two ports after it, with the key and secret of NUBREL_LIVEKIT_KEY and
# NUBREL_LIVEKIT_SECRET, which the local service mints room tokens with. It returns once the server
# answers, with livekit_pid set and NUBREL_LIVEKIT_URL exported, and fails when the server ended.
# The local service mints room tokens with the same key and secret.
export NUBREL_LIVEKIT_KEY=${NUBREL_LIVEKIT_KEY:-devkey}
export NUBREL_LIVEKIT_SECRET=${NUBREL_LIVEKIT_SECRET:-secret}

livekit_port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

livekit_serve() {
  local port=$1 log=$2 server=$root/.cache/go-bin/livekit-server attempt reply
  [ -x "$server" ] || { echo "livekit-server is missing: run scripts/bootstrap" >&2; return 1; }
  LIVEKIT_KEYS="$NUBREL_LIVEKIT_KEY: $NUBREL_LIVEKIT_SECRET" "$server" --dev --bind 127.0.0.1 \
    --node-ip 127.0.0.1 --port "$port" --rtc.tcp_port $((port + 1)) --udp-port $((port + 2)) \
    >"$log" 2>&1 &
  livekit_pid=$!
  for attempt in $(seq 100); do
    kill -0 "$livekit_pid" 2>/dev/null || break
    reply=$(timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && printf 'GET / HTTP/1.0\r\n\r\n' >&3 && cat <&3" 2>/dev/null)
    # Still ours: a server that lost the port to another ends at once.
    if [[ $reply == *OK* ]] && kill -0 "$livekit_pid" 2>/dev/null; then
      export NUBREL_LIVEKIT_URL=ws://127.0.0.1:$port
      return 0
    fi
    sleep 0.1
  done
  kill "$livekit_pid" 2>/dev/null
  return 1
}
