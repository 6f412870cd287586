// Hands the latest value from a publisher to a reader on a real-time thread without a lock: the
// reader takes it with one exchange and never allocates or frees. Values are freed on the
// publisher's side only: an unseen value when a newer one replaces it, and the values the reader
// has moved past at the publisher's next call. One publisher and one reader at a time.
#pragma once

#include <atomic>
#include <utility>

namespace nubrel::audio_engine {

template <class T>
class Handoff {
 public:
  Handoff() = default;
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;
  // With no reader left.
  ~Handoff() {
    collect();
    delete pending_.load(std::memory_order_acquire);
    delete current_;
  }

  // Publisher.
  void publish(T value) {
    collect();
    delete pending_.exchange(new Node{std::move(value)}, std::memory_order_acq_rel);
  }
  // Frees the values the reader has moved past.
  void collect() {
    Node* node = retired_.exchange(nullptr, std::memory_order_acquire);
    while (node != nullptr) {
      Node* next = node->next_retired;
      delete node;
      node = next;
    }
  }

  // Reader: the latest value published, or nullptr before the first. Stays valid until the
  // reader's next take().
  const T* take() {
    if (Node* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
      if (current_ != nullptr) retire(current_);
      current_ = next;
    }
    return current_ != nullptr ? &current_->value : nullptr;
  }

 private:
  struct Node {
    T value;
    Node* next_retired = nullptr;
  };

  // Only the publisher's collect() competes for the list head, so this retries at most as often
  // as the publisher collects.
  void retire(Node* node) {
    node->next_retired = retired_.load(std::memory_order_relaxed);
    while (!retired_.compare_exchange_weak(node->next_retired, node, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
  }

  std::atomic<Node*> pending_{nullptr};
  std::atomic<Node*> retired_{nullptr};
  Node* current_ = nullptr;  // the reader's
};

}  // namespace nubrel::audio_engine
