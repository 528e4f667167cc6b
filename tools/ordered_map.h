// An ordered parallel map: items are worked on by a pool of threads and
// handed back in the order they were pushed, each as soon as it and every
// item before it are done.
//
// `threads` threads work in all, the caller's among them: threads - 1 of
// their own, and the caller's whenever it would otherwise wait for an item
// (in pop), so that N threads never keep more than N cores busy. Each
// gets a worker of its own from `make_worker`, called on that thread (a
// worker may hold state that must not be shared, a worksheet). With one
// thread, or where no thread can be made, the items are worked on by the
// caller's thread as they are pushed.
// Items are kept for reuse once handed back (spare()), so that their
// buffers are allocated once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace batch {

template <typename Item>
class OrderedMap {
 public:
  using Worker = std::function<void(Item&)>;

  OrderedMap(unsigned threads, std::function<Worker()> make_worker) {
    if (threads > 1) {
      // Where only some threads can be made, those carry on.
      try {
        for (unsigned i = 1; i < threads; ++i) {
          threads_.emplace_back([this, make_worker] { work(make_worker()); });
        }
      } catch (const std::system_error&) {
      }
    }
    own_ = make_worker();
    window_ = threads_.empty() ? 1 : 4 * (threads_.size() + 1);
  }

  ~OrderedMap() { stop(); }
  OrderedMap(const OrderedMap&) = delete;
  OrderedMap& operator=(const OrderedMap&) = delete;

  // Whether items are worked on by threads of their own.
  bool threaded() const { return !threads_.empty(); }

  // An item to fill: one handed back earlier, or a new one.
  std::unique_ptr<Item> spare() {
    if (spare_.empty()) return std::make_unique<Item>();
    std::unique_ptr<Item> item = std::move(spare_.back());
    spare_.pop_back();
    return item;
  }

  // Starts work on `item`.
  void push(std::unique_ptr<Item> item) {
    Slot slot{std::move(item), std::make_shared<bool>(false)};
    if (!threaded()) {
      own_(*slot.item);
      *slot.done = true;
      flight_.push_back(std::move(slot));
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      todo_.push_back({slot.item.get(), slot.done});
      flight_.push_back(std::move(slot));
    }
    ready_.notify_one();
  }

  // Hands the finished items at the front to `take`, in order. With `all`
  // it waits for every item pushed; otherwise it waits only while more
  // than a few items a thread are in flight. While it waits, the caller's
  // thread works on the items not yet begun. An item that `take` throws
  // from stays in flight.
  template <typename Take>
  void pop(bool all, Take&& take) {
    while (!flight_.empty()) {
      Slot& front = flight_.front();
      if (threaded()) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!*front.done && !all && flight_.size() < window_) return;
        while (!*front.done) {
          if (todo_.empty()) {
            done_.wait(lock, [&] { return *front.done || !todo_.empty(); });
            continue;
          }
          Task task = std::move(todo_.front());
          todo_.pop_front();
          lock.unlock();
          own_(*task.item);
          lock.lock();
          *task.done = true;
        }
      }
      take(*front.item);
      spare_.push_back(std::move(front.item));
      flight_.pop_front();
    }
  }

 private:
  struct Slot {
    std::unique_ptr<Item> item;
    std::shared_ptr<bool> done;  // written under the mutex
  };
  struct Task {
    Item* item;
    std::shared_ptr<bool> done;
  };

  void work(Worker worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
      if (stopping_) return;
      Task task = std::move(todo_.front());
      todo_.pop_front();
      lock.unlock();
      worker(*task.item);
      lock.lock();
      *task.done = true;
      done_.notify_all();
    }
  }

  // Stops the threads after the items they are working on.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  std::mutex mutex_;
  std::condition_variable ready_, done_;
  std::deque<Task> todo_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  Worker own_;               // the caller's
  std::size_t window_ = 1;   // items in flight at most, unless waited for
  std::deque<Slot> flight_;  // in the order pushed
  std::vector<std::unique_ptr<Item>> spare_;
};

}  // namespace batch
