#include "radio/media/transfer_locks.h"

#include <utility>

namespace nubrel::radio::media {

TransferLocks::Claim::Claim(TransferLocks& owner, const Uuid& id) : owner_(&owner), id_(id) {
  std::lock_guard lock(owner.mutex_);
  auto& entry = owner.entries_[id];
  if (!entry) entry = std::make_shared<Entry>();
  ++entry->users;
  entry_ = entry;
}

TransferLocks::Claim::Claim(Claim&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_), entry_(std::move(other.entry_)) {}

TransferLocks::Claim::~Claim() {
  if (owner_ == nullptr) return;
  std::lock_guard lock(owner_->mutex_);
  if (--entry_->users == 0) owner_->entries_.erase(id_);
}

boost::asio::awaitable<TransferLocks::Held> TransferLocks::lock(Uuid id) {
  Claim claim(*this, id);
  auto guard = co_await claim.lock().lock();
  co_return Held(std::move(claim), std::move(guard));
}

}  // namespace nubrel::radio::media
