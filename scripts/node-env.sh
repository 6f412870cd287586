# Sourced by every step that runs the page tools: puts the Node that scripts/bootstrap brought into
# .venv, if it did, first on PATH.
if [ -x "$root/.venv/node/bin/node" ]; then export PATH=$root/.venv/node/bin:$PATH; fi
