# The page: Vitest for its logic, then the built page in headless Chromium against a fake shell.
page=$root/ui/page
. "$root/scripts/node-env.sh"
if [ -f "$page/package-lock.json" ]; then
  export NUBREL_PAGE_ARTIFACTS=$results/page-screenshots
  if (cd "$page" && npm run --silent build >"$results/page-build.log" 2>&1); then
    (cd "$page" && npx vitest run --reporter=default --reporter=junit \
      --outputFile.junit="$results/page-unit.xml") || status=1
    (cd "$page" && npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=junit \
      --outputFile.junit="$results/page-e2e.xml") || status=1
  else
    cat "$results/page-build.log" >&2
    status=1
  fi
fi
