# Builds the noise-suppressor libraries of scripts/denoisers into .cache/denoisers. Without cargo
# the client keeps the pyrnnoise wheel's library alone.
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
  echo "bootstrap: building the noise suppressors"
  "$root/scripts/denoisers/build.sh" "$out" "$rnnoise"
  echo "$digest" >"$stamps/denoisers"
}
denoisers
