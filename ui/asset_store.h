// The page's files compiled into the executable, Brotli-compressed, with the script hash sources
// that the document's policy lists.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nubrel::ui {

enum class CspHashKind { script, style };

struct CspHashSource {
  CspHashKind kind;
  std::string_view source;  // 'sha256-<base64>'
};

struct StoredAsset {
  std::string_view key;     // "/assets/index.js"
  std::string_view brotli;  // the compressed bytes
};

struct DocumentHashes {
  std::string_view key;
  std::span<const CspHashSource> sources;
};

struct AssetStoreData {
  std::span<const StoredAsset> assets;
  std::span<const CspHashSource> global_hashes;
  std::span<const DocumentHashes> document_hashes;
};

// The page as built at compile time (ui/page/dist, or the test page when it is not built).
extern const AssetStoreData kPageAssets;

class AssetStore {
 public:
  explicit AssetStore(const AssetStoreData& data);

  // Decoded bytes; nothing when the key is absent or its stream does not decode.
  std::optional<std::string> get(std::string_view key) const;
  std::span<const StoredAsset> iter() const { return data_.assets; }
  std::vector<CspHashSource> csp_hashes(std::string_view document_key) const;

 private:
  const AssetStoreData& data_;
  std::unordered_map<std::string_view, std::string_view> index_;
};

}  // namespace nubrel::ui
