// The self-update facility: built from the compiled configuration (one endpoint, one minisign
// public key), it checks, downloads, verifies and installs a ZIP package holding the new
// executable. Nothing from a package is unpacked before its signature holds.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/http/http_client.h"
#include "service/update_download.h"
#include "service/update_offer.h"
#include "service/update_signature.h"

namespace nubrel::service {

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // the first is used: ".../{{target}}/{{arch}}/{{current_version}}"
  std::string pubkey;                  // base64 of the minisign public key file
  std::string current_version;
  std::filesystem::path executable;    // the file an install replaces
};

class Updater {
 public:
  // Fails with "updater_not_configured" without an https endpoint or a readable public key.
  static Result<Updater> build(UpdaterConfig config, platform::http::HttpClient& http);

  // The endpoint with the operating system, processor and running version filled in.
  std::string check_url() const;

  // Nothing when the endpoint answers 204. Fails with "update_unavailable".
  boost::asio::awaitable<Result<std::optional<OfferedUpdate>>> check();

  boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download(const OfferedUpdate& update,
                                                                    DownloadProgress progress);

  // Fails with "invalid_signature".
  Status verify(const OfferedUpdate& update, std::span<const std::uint8_t> package) const;

  // Verifies again, unpacks the executable and puts it in place. Fails with "invalid_signature",
  // "invalid_package" or "install_failed".
  Status install(const OfferedUpdate& update, std::span<const std::uint8_t> package) const;

  const std::filesystem::path& executable() const { return config_.executable; }

 private:
  Updater(UpdaterConfig config, UpdatePublicKey key, platform::http::HttpClient& http)
      : config_(std::move(config)), key_(key), http_(&http) {}

  UpdaterConfig config_;
  UpdatePublicKey key_;
  platform::http::HttpClient* http_;
};

// The file this process runs from, resolved before an install renames another over it.
std::filesystem::path running_executable();

// The processor as update endpoints name it ("x86_64", "aarch64" ...).
std::string update_arch();

}  // namespace nubrel::service
