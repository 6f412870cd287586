# Every fuzz target for a short fixed number of inputs from its committed corpus (clang build).
fuzz_suite() {
  local log=$results/fuzz.log
  "$root/scripts/fuzz" --runs 4000 --jobs "$jobs" --junit "$results/fuzz.xml" >"$log" 2>&1 ||
    { grep -v '^\[' "$log" | tail -n 80; return 1; }
  grep -E '^fuzz:' "$log"
}
fuzz_suite || status=1
