# The local service's own tests; each run starts its own instance on free ports. A test that hangs
# fails alone after five minutes.
"$root/.venv/bin/python" -m pytest -q -p no:cacheprovider --timeout=300 "$root/tests/service" \
  -o junit_suite_name=local-service --junitxml="$results/local-service.xml" || status=1
