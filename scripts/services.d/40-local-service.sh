# The local service on loopback: HTTPS API and events WebSocket on NUBREL_SERVICE_PORT (8443, as the
# client's default NUBREL_API_URL), control API on NUBREL_SERVICE_CONTROL_PORT (8444). Room tokens
# are minted for the local LiveKit server, dev mode by default. With NUBREL_UPDATE_RELEASE naming a
# release folder (tests/service/release.py, as scripts/run makes one), older clients are offered it.
# Sourced by scripts/test-services.
local_service_root=$NUBREL_TEST_ROOT/service
local_service_port=${NUBREL_SERVICE_PORT:-8443}
local_service_control_port=${NUBREL_SERVICE_CONTROL_PORT:-8444}
export NUBREL_LIVEKIT_URL=${NUBREL_LIVEKIT_URL:-ws://127.0.0.1:7880}
export NUBREL_LIVEKIT_KEY=${NUBREL_LIVEKIT_KEY:-devkey}
export NUBREL_LIVEKIT_SECRET=${NUBREL_LIVEKIT_SECRET:-secret}

local_service_stop() {
  [ -n "${local_service_pid:-}" ] || return 0
  stop_process "$local_service_pid" 10
}

local_service_start() {
  local ready=$local_service_root/ready.json tries
  mkdir -p "$local_service_root" && rm -f "$ready"
  "$root/.venv/bin/python" "$root/tests/service/serve.py" \
    --port "$local_service_port" --control-port "$local_service_control_port" \
    --data "$local_service_root" --seed "${NUBREL_SERVICE_SEED:-$root/tests/service/seeds/demo.json}" \
    --ready-file "$ready" ${NUBREL_UPDATE_RELEASE:+--update-release "$NUBREL_UPDATE_RELEASE"} \
    >"$local_service_root/service.log" 2>&1 &
  local_service_pid=$!
  for ((tries = 0; tries < 300; tries++)); do
    [ -f "$ready" ] && break
    kill -0 "$local_service_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -f "$ready" ] || return 1
  export NUBREL_API_URL=https://127.0.0.1:$local_service_port
  export NUBREL_SERVICE_CONTROL_URL=http://127.0.0.1:$local_service_control_port
  export SSL_CERT_FILE=$local_service_root/tls/ca-bundle.pem
}

stop_commands+=(local_service_stop)
local_service_start || { echo "local service: start failed, see $local_service_root/service.log" >&2; return 1; }
