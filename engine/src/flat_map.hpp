// A small open-addressing hash map from 64-bit keys to 32-bit values, for the checker's
// per-file lookups (trace numbers, duplicate keys). Never shrinks; grows at 50% load.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ach::detail {

class U64Map {
public:
  static constexpr uint64_t EMPTY = ~uint64_t{0};

  // Room for n keys without growing.
  void reserve(size_t n) {
    size_t want = 1024;
    while (want < 2 * (n + 1))
      want *= 2;
    if (want > slots_.size()) {
      std::vector<Slot> old;
      old.swap(slots_);
      slots_.assign(want, Slot{});
      size_ = 0;
      for (const Slot &s : old)
        if (s.key != EMPTY)
          findOrInsert(s.key, s.value);
    }
  }

  // The value stored for key, or inserts value and returns nullptr.
  const uint32_t *findOrInsert(uint64_t key, uint32_t value) {
    if (key == EMPTY)
      --key; // the one key that marks a free slot
    if ((size_ + 1) * 2 > slots_.size())
      grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
      Slot &s = slots_[i];
      if (s.key == key)
        return &s.value;
      if (s.key == EMPTY) {
        s.key = key;
        s.value = value;
        ++size_;
        return nullptr;
      }
    }
  }

private:
  struct Slot {
    uint64_t key = EMPTY;
    uint32_t value = 0;
  };
  static uint64_t mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    size_ = 0;
    for (const Slot &s : old)
      if (s.key != EMPTY)
        findOrInsert(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// The same lookup for keys that mostly arrive in ascending order (trace numbers): keys above all
// before them are appended to a sorted run, without hashing and in a third of the memory; only
// the others go through the hash map.
class AscendingMap {
public:
  void reserve(size_t n) {
    keys_.reserve(n);
    values_.reserve(n);
  }

  const uint32_t *findOrInsert(uint64_t key, uint32_t value) {
    // Every key in the map was at most the run's last when inserted, and the run only grows.
    if (keys_.empty() || key > keys_.back()) {
      keys_.push_back(key);
      values_.push_back(value);
      return nullptr;
    }
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (*it == key)
      return &values_[static_cast<size_t>(it - keys_.begin())];
    return others_.findOrInsert(key, value);
  }

private:
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  U64Map others_;
};

} // namespace ach::detail
