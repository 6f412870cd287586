.PHONY: run test bench fuzz
# make fuzz DURATION=3600 JOBS=2: every fuzz target, within that many seconds of wall time.
DURATION ?= 600
JOBS ?= 2
run:
	scripts/run
test:
	scripts/test
bench:
	scripts/bench
fuzz:
	scripts/bootstrap && scripts/fuzz $(DURATION) --jobs $(JOBS)
