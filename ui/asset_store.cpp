#include "ui/asset_store.h"

#include <brotli/decode.h>

namespace nubrel::ui {

AssetStore::AssetStore(const AssetStoreData& data) : data_(data) {
  for (const auto& asset : data_.assets) index_.emplace(asset.key, asset.brotli);
}

std::optional<std::string> AssetStore::get(std::string_view key) const {
  auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  std::string_view stream = found->second;

  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string decoded;
  decoded.reserve(stream.size());
  auto next_in = reinterpret_cast<const uint8_t*>(stream.data());
  size_t available_in = stream.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t buffer[16384];
    uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    decoded.append(reinterpret_cast<char*>(buffer), next_out - buffer);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return decoded;
}

std::vector<CspHashSource> AssetStore::csp_hashes(std::string_view document_key) const {
  std::vector<CspHashSource> sources(data_.global_hashes.begin(), data_.global_hashes.end());
  for (const auto& document : data_.document_hashes) {
    if (document.key == document_key) {
      sources.insert(sources.end(), document.sources.begin(), document.sources.end());
    }
  }
  return sources;
}

}  // namespace nubrel::ui
