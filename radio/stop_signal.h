// One transport's stop request: the runtime keeps the sender, the broadcast reads the receiver
// before every block of audio, without waiting. A receiver whose sender has gone reads as
// stopped too, so a transport that lost its owner never plays on.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace nubrel::radio {

class StopReceiver {
 public:
  bool stop_requested() const { return cell_->stop.load() || cell_->sender_gone.load(); }

 private:
  friend class StopSender;
  struct Cell {
    std::atomic<bool> stop{false};
    std::atomic<bool> sender_gone{false};
  };
  explicit StopReceiver(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
  std::shared_ptr<Cell> cell_;
};

class StopSender {
 public:
  StopSender() : cell_(std::make_shared<StopReceiver::Cell>()) {}
  StopSender(StopSender&& other) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept {
    if (this != &other) {
      release();
      cell_ = std::move(other.cell_);
    }
    return *this;
  }
  ~StopSender() { release(); }

  StopReceiver receiver() const { return StopReceiver(cell_); }
  void request_stop() const { cell_->stop = true; }

 private:
  void release() {
    if (cell_) cell_->sender_gone = true;
  }
  std::shared_ptr<StopReceiver::Cell> cell_;
};

}  // namespace nubrel::radio
