/* RNNoise 0.2 as the pyrnnoise wheel builds it runs its dense and GRU layers through the generic
 * C kernel on the float copy of its weights, which dominates its cost. This library depends on
 * that librnnoise and defines the kernel it calls, so loading this library by path gives the same
 * model and API with Opus's AVX2 kernel on the int8 copy of the weights, as an AVX2 build of
 * RNNoise runs it. Without AVX2 and FMA it keeps the generic kernel on the float weights. */
#include "nnet.h"

void compute_linear_avx2(const LinearLayer *linear, float *out, const float *in);

static int has_avx2(void) {
  static int known = -1;
  if (known < 0) {
    __builtin_cpu_init();
    known = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return known;
}

__attribute__((visibility("default")))
void rnn_compute_linear_c(const LinearLayer *linear, float *out, const float *in) {
  if (!has_avx2()) {
    compute_linear_c(linear, out, in);
    return;
  }
  /* The int8 kernel adds the biases made for its unsigned inputs (subias). */
  if (linear->weights && linear->scale && linear->subias) {
    LinearLayer quantized = *linear;
    quantized.float_weights = 0;
    compute_linear_avx2(&quantized, out, in);
    return;
  }
  compute_linear_avx2(linear, out, in);
}
