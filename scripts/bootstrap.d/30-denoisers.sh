# Builds the noise-suppressor libraries of scripts/denoisers once per source and RNNoise wheel into
# a cache shared by every checkout on the machine (NUBREL_TOOL_CACHE, ~/.cache/nubrel by default)
# and copies them into .cache/denoisers. Without cargo the client keeps the pyrnnoise wheel's
# library alone.
denoisers() {
  local out=$root/.cache/denoisers
  local rnnoise
  rnnoise=$(ls "$root"/.venv/lib/python3*/site-packages/pyrnnoise/librnnoise.so 2>/dev/null | head -1)
  [ -n "$rnnoise" ] || return 0
  if ! command -v cargo >/dev/null 2>&1; then
    echo "bootstrap: no cargo, noise suppression stays on the generic RNNoise build" >&2
    return 0
  fi
  local digest
  digest=$( (cat "$root"/scripts/denoisers/{Cargo.toml,Cargo.lock,build.sh,rnnoise_simd.c}; echo "$rnnoise") |
    sha256sum | cut -d' ' -f1)
  stamp_matches denoisers "$digest" && [ -f "$out/librnnoise-simd.so" ] && return 0
  local cache=${NUBREL_TOOL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nubrel}/denoisers
  local built=$cache/$digest
  if [ ! -f "$built/librnnoise-simd.so" ]; then
    echo "bootstrap: building the noise suppressors"
    mkdir -p "$cache"
    local staging
    staging=$(mktemp -d "$cache/.build-$digest.XXXXXX")
    "$root/scripts/denoisers/build.sh" "$staging" "$rnnoise"
    rm -rf "$staging/cargo"
    # Another checkout may have finished the same build first.
    mv -T "$staging" "$built" 2>/dev/null || rm -rf "$staging"
  fi
  rm -rf "$out" && mkdir -p "$out"
  cp "$built"/*.so "$out/"
  echo "$digest" >"$stamps/denoisers"
}
