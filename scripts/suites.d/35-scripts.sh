# Checks of the scripts themselves, such as what `make run` leaves behind.
"$root/.venv/bin/python" -m pytest -q -p no:cacheprovider --timeout=300 "$root/tests/scripts" \
  -o junit_suite_name=scripts --junitxml="$results/scripts.xml" || status=1
