// The ordered parallel map under worksheet-batch: results in the order the
// items came, whatever order the threads finish them in.
#include "tools/ordered_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Item {
  int value = 0;
  int result = 0;
  std::thread::id worked_on;
};

// A worker whose items take longer the smaller their value, so that later
// items finish first.
batch::OrderedMap<Item>::Worker slow_worker(std::atomic<int>& made, std::set<std::thread::id>& made_on,
                                            std::mutex& mutex) {
  ++made;
  {
    std::lock_guard<std::mutex> lock(mutex);
    made_on.insert(std::this_thread::get_id());
  }
  return [](Item& item) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (item.value % 7 == 0 ? 5 : 0)));
    item.result = item.value * item.value;
    item.worked_on = std::this_thread::get_id();
  };
}

TEST(OrderedMap, HandsResultsBackInPushOrderForEveryThreadCount) {
  for (const unsigned threads : {1u, 2u, 3u, 8u}) {
    std::atomic<int> made = 0;
    std::set<std::thread::id> made_on;
    std::mutex mutex;
    std::vector<int> taken;
    std::set<std::thread::id> worked_on;
    {
      batch::OrderedMap<Item> map(threads, [&] { return slow_worker(made, made_on, mutex); });
      EXPECT_EQ(map.threaded(), threads > 1);
      const auto take = [&](Item& item) {
        EXPECT_EQ(item.result, item.value * item.value);
        taken.push_back(item.value);
        worked_on.insert(item.worked_on);
      };
      for (int i = 0; i < 200; ++i) {
        std::unique_ptr<Item> item = map.spare();
        item->value = i;
        item->result = -1;
        map.push(std::move(item));
        map.pop(i % 50 == 49, take);  // now and then waiting for all
      }
      map.pop(true, take);
    }
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(taken, expected) << threads << " threads";
    // One worker a thread, made on that thread, the caller's among them:
    // `threads` threads in all, the caller's included, so that N jobs keep
    // no more than N cores busy; with one thread, only the caller's.
    EXPECT_EQ(made.load(), static_cast<int>(threads)) << threads;
    EXPECT_EQ(made_on.size(), threads) << threads;
    EXPECT_EQ(made_on.count(std::this_thread::get_id()), 1u) << threads;
    std::set<std::thread::id> busy = worked_on;
    busy.insert(std::this_thread::get_id());
    EXPECT_LE(busy.size(), threads) << threads;
    if (threads == 1) {
      EXPECT_EQ(worked_on, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}

TEST(OrderedMap, WithoutWaitingKeepsOnlyAFewItemsAThreadInFlight) {
  // Items that never finish until released: pop without `all` returns at
  // once while few are in flight, and blocks (here: until released) once
  // the window is full.
  std::atomic<bool> release = false;
  std::atomic<int> started = 0;
  std::vector<int> taken;
  batch::OrderedMap<Item> map(2, [&]() -> batch::OrderedMap<Item>::Worker {
    return [&](Item& item) {
      ++started;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      item.result = item.value;
    };
  });
  for (int i = 0; i < 7; ++i) {
    std::unique_ptr<Item> item = map.spare();
    item->value = i;
    map.push(std::move(item));
    map.pop(false, [&](Item& item) { taken.push_back(item.value); });
  }
  EXPECT_TRUE(taken.empty());
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  std::unique_ptr<Item> item = map.spare();
  item->value = 7;
  map.push(std::move(item));
  map.pop(false, [&](Item& item) { taken.push_back(item.value); });  // 8 in flight: waits
  releaser.join();
  EXPECT_FALSE(taken.empty());
  EXPECT_EQ(taken.front(), 0);
  map.pop(true, [&](Item& item) { taken.push_back(item.value); });
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(OrderedMap, AnItemTakeThrowsFromStaysAndTheMapStopsCleanly) {
  // The run ends at a failed item: the items behind it may still be worked
  // on when the map goes, which joins its threads first.
  for (const unsigned threads : {1u, 3u}) {
    std::vector<int> taken;
    try {
      batch::OrderedMap<Item> map(threads, [] { return [](Item& item) { item.result = item.value; }; });
      for (int i = 0; i < 40; ++i) {
        std::unique_ptr<Item> item = map.spare();
        item->value = i;
        map.push(std::move(item));
      }
      map.pop(true, [&](Item& item) {
        if (item.value == 5) throw std::runtime_error("failed");
        taken.push_back(item.value);
      });
      ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4})) << threads;
  }
}

TEST(OrderedMap, ReusesItemsHandedBack) {
  batch::OrderedMap<Item> map(1, [] { return [](Item&) {}; });
  std::unique_ptr<Item> first = map.spare();
  Item* const address = first.get();
  map.push(std::move(first));
  map.pop(true, [](Item&) {});
  EXPECT_EQ(map.spare().get(), address);
}

}  // namespace
