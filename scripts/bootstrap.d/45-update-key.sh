# The test update key: builds that are given no key of their own verify updates with it, and the
# local service's releases are signed with it (tests/service/release.py). Made once per checkout in
# .cache, never committed.
update_key=$root/.cache/update-key
if [ ! -f "$update_key/public.txt" ]; then
  echo "bootstrap: making the test update key"
  "$root/.venv/bin/python" "$root/tests/service/release.py" key "$update_key" >/dev/null
fi
