# An unlocked Secret Service on the session bus. A keyring that already runs there (the desktop's,
# during `make run`) is used as it is; otherwise one starts with its files under $NUBREL_TEST_ROOT,
# never in the user's own keyring folder. Sourced by scripts/test-services.
keyring_stop() {
  [ -n "${keyring_pid:-}" ] || return 0
  stop_process "$keyring_pid" 10
}

# Asks the bus, not the name: querying the name first would activate a second, locked daemon.
keyring_owned() {
  timeout 5 busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
    NameHasOwner s org.freedesktop.secrets 2>/dev/null | grep -qx "b true"
}

keyring_unlocked() {
  timeout 5 busctl --user get-property org.freedesktop.secrets \
    /org/freedesktop/secrets/collection/login org.freedesktop.Secret.Collection Locked \
    2>/dev/null | grep -qx "b false"
}

keyring_start() {
  local tries data=$NUBREL_TEST_ROOT/keyring
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 0
  keyring_owned && return 0
  mkdir -p -m700 "$data"
  # printf, not echo: a trailing newline would become part of the password.
  printf %s nubrel-test | XDG_DATA_HOME=$data gnome-keyring-daemon --foreground --unlock \
    --components=secrets >/dev/null 2>&1 &
  keyring_pid=$!
  for ((tries = 0; tries < 100; tries++)); do
    keyring_owned && keyring_unlocked && return 0
    kill -0 "$keyring_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

stop_commands+=(keyring_stop)
keyring_start || { echo "keyring: the Secret Service did not come up unlocked" >&2; return 1; }
