# The local service on loopback: HTTPS API and events WebSocket on NUBREL_SERVICE_PORT (8443, as the
# client's default NUBREL_API_URL), control API on NUBREL_SERVICE_CONTROL_PORT (8444); 0 picks free
# ones, as scripts/test-env does. Room tokens are minted for the local LiveKit server, dev mode by
# default. With NUBREL_UPDATE_RELEASE naming a release folder (tests/service/release.py, as
# scripts/run makes one), older clients are offered it. Tests that script its faults start one of
# their own instead (scripts/with-local-service). Sourced by scripts/test-services.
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
  # The ready file has the ports the service took.
  local urls
  urls=$("$root/.venv/bin/python" -c 'import json, sys
ready = json.load(open(sys.argv[1]))
print(ready["api_url"], ready["control_url"], ready["ca_bundle"], sep="\n")' "$ready") || return 1
  {
    read -r NUBREL_API_URL && read -r NUBREL_SERVICE_CONTROL_URL && read -r SSL_CERT_FILE
  } <<<"$urls"
  export NUBREL_API_URL NUBREL_SERVICE_CONTROL_URL SSL_CERT_FILE
}

stop_commands+=(local_service_stop)
local_service_start || { echo "local service: start failed, see $local_service_root/service.log" >&2; return 1; }
