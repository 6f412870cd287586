# The local service's own tests; each run starts its own instance on free ports.
"$root/.venv/bin/python" -m pytest -q -p no:cacheprovider "$root/tests/service" \
  -o junit_suite_name=local-service --junitxml="$results/local-service.xml" || status=1
