// What media transfers reach of the running client: the library's folders, the selected
// organisation, the page's events, the service and the blocking pool. Set-up builds one; each
// transfer holds it by reference counting for its whole run.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/event_sink.h"
#include "base/json.h"
#include "base/result.h"
#include "base/uuid_codec.h"
#include "radio/media/transfer_locks.h"
#include "radio/radio_app.h"

namespace nubrel::radio::media {

template <class T>
using Task = boost::asio::awaitable<T>;

// The service's API for the signed-in member: the answer's JSON, or its code unchanged.
using ApiRequest =
    std::function<Task<Result<Json>>(std::string method, std::string path, std::optional<Json> body)>;

struct TransferContext {
  RadioApp app;
  // One copy of the selected organisation, taken under the preferences lock.
  std::function<std::optional<Uuid>()> organization;
  std::shared_ptr<EventSink> events;
  ApiRequest api_request;
  // File work, so that no task worker waits on the disk.
  boost::asio::any_io_executor blocking;
  std::shared_ptr<TransferLocks> receiving = std::make_shared<TransferLocks>();
};

}  // namespace nubrel::radio::media
