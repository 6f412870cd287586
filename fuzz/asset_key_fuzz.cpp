#include <map>
#include <string>

#include "base/unicode_text.h"
#include "fuzz/fuzz_check.h"
#include "ui/asset_resolver.h"

namespace {

using nubrel::ui::AssetStore;

const AssetStore& store() {
  static const AssetStore assets(nubrel::ui::kPageAssets);
  return assets;
}

// Every body a document or other asset of the table may be served as, and its key.
const std::map<std::string, std::string>& served_bodies() {
  static const auto bodies = [] {
    std::map<std::string, std::string> found;
    for (const auto& asset : store().iter()) {
      auto bytes = store().get(asset.key);
      NUBREL_FUZZ_CHECK(bytes.has_value());
      found.emplace(*bytes, std::string(asset.key));
      found.emplace(nubrel::replace_invalid_utf8_subparts(*bytes), std::string(asset.key));
    }
    return found;
  }();
  return bodies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = nubrel::fuzz::text_of(data, size);
  const std::string key = nubrel::ui::asset_key_for(path);
  NUBREL_FUZZ_CHECK(key.starts_with("/"));
  NUBREL_FUZZ_CHECK(key.find('\\') == std::string::npos);
  NUBREL_FUZZ_CHECK(key == "/" || key.find("//") == std::string::npos);
  auto response = nubrel::ui::resolve_asset(store(), "default-src 'self'", path);
  // The table holds the document, so every path is answered, and only from the table.
  NUBREL_FUZZ_CHECK(response.has_value());
  auto served = served_bodies().find(response->body);
  NUBREL_FUZZ_CHECK(served != served_bodies().end());
  if (auto named = store().get(key)) NUBREL_FUZZ_CHECK(served->second == key);
  return 0;
}
