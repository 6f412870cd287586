#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound {

bool is_streamable(SampleFormat format) {
  switch (format) {
    case SampleFormat::i16:
    case SampleFormat::i32:
    case SampleFormat::u16:
    case SampleFormat::u32:
    case SampleFormat::f32:
    case SampleFormat::f64:
      return true;
    default:
      return false;
  }
}

std::size_t sample_bytes(SampleFormat format) {
  switch (format) {
    case SampleFormat::i8:
    case SampleFormat::u8:
      return 1;
    case SampleFormat::i16:
    case SampleFormat::u16:
      return 2;
    case SampleFormat::i24:
      return 3;
    case SampleFormat::i32:
    case SampleFormat::u32:
    case SampleFormat::f32:
      return 4;
    case SampleFormat::i64:
    case SampleFormat::f64:
      return 8;
  }
  return 0;
}

const char* sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::i16: return "I16";
    case SampleFormat::i32: return "I32";
    case SampleFormat::u16: return "U16";
    case SampleFormat::u32: return "U32";
    case SampleFormat::f32: return "F32";
    case SampleFormat::f64: return "F64";
    case SampleFormat::i8: return "I8";
    case SampleFormat::u8: return "U8";
    case SampleFormat::i24: return "I24";
    case SampleFormat::i64: return "I64";
  }
  return "?";
}

}  // namespace nubrel::platform::sound
