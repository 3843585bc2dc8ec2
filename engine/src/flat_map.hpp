// A small open-addressing hash map from 64-bit keys to 32-bit values, for the checker's
// per-file lookups (trace numbers, duplicate keys). Never shrinks; grows at 50% load.
#pragma once

#include <cstdint>
#include <vector>

namespace ach::detail {

class U64Map {
public:
  static constexpr uint64_t EMPTY = ~uint64_t{0};

  // The value stored for key, or inserts value and returns nullptr.
  const uint32_t* findOrInsert(uint64_t key, uint32_t value) {
    if (key == EMPTY) --key; // the one key that marks a free slot
    if ((size_ + 1) * 2 > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = mix(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.key == key) return &s.value;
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
    for (const Slot& s : old)
      if (s.key != EMPTY) findOrInsert(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

} // namespace ach::detail
