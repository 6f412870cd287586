// The self-update facility: built from the compiled configuration (one endpoint, one minisign
// public key) and the install location, it asks the endpoint for the package of the install's
// kind, downloads it and verifies it. Nothing from a package is used before its signature holds.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/http/http_client.h"
#include "platform/install/install_location.h"
#include "service/update_download.h"
#include "service/update_offer.h"
#include "service/update_signature.h"

namespace nubrel::service {

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // the first is used: ".../{{target}}/{{arch}}/{{current_version}}"
  std::string pubkey;                  // base64 of the minisign public key file
  std::string current_version;
  platform::install::InstallLocation install;
};

// The package an install takes: "deb", the next Debian package, for the Debian package's tree;
// "tree", an archive of the whole installed tree, for a user prefix. None for a build tree or an
// unmanaged folder, which are not updated in place.
std::optional<std::string_view> package_kind(platform::install::InstallKind kind);

class Updater {
 public:
  // Fails with "updater_not_configured" without an https endpoint or a readable public key.
  static Result<Updater> build(UpdaterConfig config, platform::http::HttpClient& http);

  // The endpoint with the operating system, processor and running version filled in, asking for
  // the install's package kind in the query ("package=deb").
  std::string check_url() const;

  // Nothing when the endpoint answers 204. Fails with "update_unavailable" (no answer it can
  // read, or an install that takes no package) or "invalid_package" (an offer of another kind
  // than asked: the client never installs one).
  boost::asio::awaitable<Result<std::optional<OfferedUpdate>>> check();

  boost::asio::awaitable<Result<std::vector<std::uint8_t>>> download(const OfferedUpdate& update,
                                                                    DownloadProgress progress);

  // Fails with "invalid_signature".
  Status verify(const OfferedUpdate& update, std::span<const std::uint8_t> package) const;

  const platform::install::InstallLocation& install() const { return config_.install; }

 private:
  Updater(UpdaterConfig config, UpdatePublicKey key, platform::http::HttpClient& http)
      : config_(std::move(config)), key_(key), http_(&http) {}

  UpdaterConfig config_;
  UpdatePublicKey key_;
  platform::http::HttpClient* http_;
};

}  // namespace nubrel::service
