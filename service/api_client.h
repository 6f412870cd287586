// The service's HTTP API on behalf of the signed-in member: the answer's JSON value or one
// error code, which passes up unchanged.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace nubrel {

class ApiClient {
 public:
  virtual ~ApiClient() = default;
  // `method` is "GET" or "POST", `path` begins with "/api/v1/"; an absent body is not the body null.
  virtual boost::asio::awaitable<Result<Json>> request(std::string method, std::string path,
                                                       std::optional<Json> body) = 0;
};

}  // namespace nubrel
