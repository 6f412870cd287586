// One lock per transfer id, for tasks: two receives of one transfer share its file names, so
// the second waits for the first; receives of other transfers go on. An id's entry lives only
// while someone holds or waits for it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "base/async_lock.h"
#include "base/uuid.h"

namespace nubrel::radio::media {

class TransferLocks {
  struct Entry {
    AsyncLock lock;
    std::size_t users = 0;
  };

  // Keeps an id's entry alive from the moment a task asks for it, waiting included.
  class Claim {
   public:
    Claim(TransferLocks& owner, const Uuid& id);
    Claim(Claim&& other) noexcept;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    Claim& operator=(Claim&&) = delete;
    ~Claim();
    AsyncLock& lock() { return entry_->lock; }

   private:
    TransferLocks* owner_;
    Uuid id_;
    std::shared_ptr<Entry> entry_;
  };

 public:
  class [[nodiscard]] Held {
   public:
    Held(Claim claim, AsyncLock::Guard guard) : claim_(std::move(claim)), guard_(std::move(guard)) {}

   private:
    Claim claim_;  // declared first, so the guard unlocks before the entry may go
    AsyncLock::Guard guard_;
  };

  boost::asio::awaitable<Held> lock(Uuid id);

 private:
  std::mutex mutex_;
  std::map<Uuid, std::shared_ptr<Entry>> entries_;
};

}  // namespace nubrel::radio::media
