# Sourced. Services push their stop commands onto stop_commands; stop_all runs them in reverse order.
stop_commands=()
# Ends a service's process: TERM, then KILL when it is still there after GRACE seconds; returns
# once it is gone, so that its ports are free for the next run. tail looks once a second unless
# told otherwise, and every test's desktop and service would wait out that second at its end.
stop_process() {
  local pid=$1 grace=${2:-5}
  kill "$pid" 2>/dev/null || return 0
  timeout "$grace" tail -s 0.05 --pid="$pid" -f /dev/null && return 0
  kill -9 "$pid" 2>/dev/null
  timeout 5 tail -s 0.05 --pid="$pid" -f /dev/null
  return 0
}
stop_all() {
  local i
  for ((i = ${#stop_commands[@]} - 1; i >= 0; i--)); do eval "${stop_commands[i]}" || true; done
}
