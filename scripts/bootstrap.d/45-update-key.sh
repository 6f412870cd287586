# The test update key: builds that are given no key of their own verify updates with it, and the
# local service's releases are signed with it (tests/service/release.py). Made once per checkout in
# .cache, never committed.
update_key() {
  local folder=$root/.cache/update-key
  [ -f "$folder/public.txt" ] && return 0
  echo "bootstrap: making the test update key"
  "$root/.venv/bin/python" "$root/tests/service/release.py" key "$folder" >/dev/null
}
