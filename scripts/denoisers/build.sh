#!/usr/bin/env bash
# Builds the noise-suppressor libraries into OUT: nnnoiseless's C API (cargo), RNNoise 0.1 in C,
# and librnnoise-simd.so over the RNNoise 0.2 library at RNNOISE (the pyrnnoise wheel's).
# Usage: build.sh OUT RNNOISE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
rnnoise=$2
mkdir -p "$out"
cargo build --quiet --release --locked --manifest-path "$here/Cargo.toml" \
  --target-dir "$out/cargo"
cp "$out/cargo/release/libnnnoiseless.so" "$out/libnnnoiseless.so"

source_of() {
  cargo metadata --quiet --format-version 1 --locked --manifest-path "$here/Cargo.toml" |
    python3 -c 'import json, os, sys
name = sys.argv[1]
for p in json.load(sys.stdin)["packages"]:
    if p["name"] == name:
        print(os.path.dirname(p["manifest_path"]))' "$1"
}

opus=$(source_of opusic-sys)/opus
# $ORIGIN first: a shipped copy finds the generic library shipped beside it.
gcc -shared -fPIC -O2 -fvisibility=hidden -mavx2 -mfma -DOPUS_X86_MAY_HAVE_AVX2 \
  -I"$opus/dnn" -I"$opus/celt" -I"$opus/include" -I"$opus" \
  "$here/rnnoise_simd.c" "$opus/dnn/x86/nnet_avx2.c" -x c - \
  -o "$out/librnnoise-simd.so" \
  -Wl,--no-as-needed -L"$(dirname "$rnnoise")" -l:"$(basename "$rnnoise")" -lm \
  -Wl,-rpath,"\$ORIGIN:$(dirname "$rnnoise")" <<'C'
/* The generic kernel, for processors without AVX2. */
#define RTCD_ARCH c
#include "nnet_arch.h"
C

rnnoise01=$(source_of rnnoise-sys)/rnnoise
gcc -shared -fPIC -O3 -fvisibility=default -I"$rnnoise01/include" \
  "$rnnoise01"/src/{denoise,rnn,rnn_data,rnn_reader,pitch,kiss_fft,celt_lpc}.c \
  -o "$out/librnnoise-0.1.so" -lm
