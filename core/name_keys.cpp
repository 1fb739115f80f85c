#include "core/name_keys.h"

#include <chrono>
#include <cstring>
#include <random>

namespace vt4 {
namespace {

std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

std::uint64_t LoadLittle(const unsigned char* p, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return value;
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1, v1 = Rotate(v1, 13), v1 ^= v0, v0 = Rotate(v0, 32);
        v2 += v3, v3 = Rotate(v3, 16), v3 ^= v2;
        v0 += v3, v3 = Rotate(v3, 21), v3 ^= v0;
        v2 += v1, v1 = Rotate(v1, 17), v1 ^= v2, v2 = Rotate(v2, 32);
    }
    void Take(std::uint64_t word) {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

// Drawn once; a system without a random source still gets a key that
// differs from run to run.
SipKey DrawProcessKey() {
    SipKey key{};
    try {
        std::random_device source;
        for (std::size_t i = 0; i < key.size(); i += 4) {
            const std::uint32_t word = source();
            std::memcpy(key.data() + i, &word, 4);
        }
        return key;
    } catch (...) {
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto place = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&key));
        std::memcpy(key.data(), &now, 8);
        std::memcpy(key.data() + 8, &place, 8);
        return key;
    }
}

}  // namespace

std::uint64_t SipHash24(const SipKey& key, std::string_view data) {
    const std::uint64_t k0 = LoadLittle(key.data(), 8), k1 = LoadLittle(key.data() + 8, 8);
    SipState s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
               k1 ^ 0x7465646279746573ull};
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) s.Take(LoadLittle(p + i, 8));
    s.Take(LoadLittle(p + whole, data.size() - whole) | static_cast<std::uint64_t>(data.size() & 0xff) << 56);
    s.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t NameKey(std::string_view name) {
    static const SipKey key = DrawProcessKey();
    return SipHash24(key, name);
}

std::uint64_t NameKeySet::Stored(std::uint64_t key, unsigned flags) {
    const std::uint64_t value = key >> kFlagBits;
    // 0 marks an empty slot: the one key that would store as 0 takes 1.
    return (value == 0 ? 1 : value) << kFlagBits | flags;
}

std::size_t NameKeySet::SlotOf(const Shard& shard, std::uint64_t stored) {
    const std::uint64_t wanted = stored >> kFlagBits;
    const std::size_t mask = shard.slots.size() - 1;
    // The key's bits are well mixed: those above the flags pick the first
    // slot, the highest the shard.
    for (std::size_t slot = static_cast<std::size_t>(wanted) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t there = shard.slots[slot];
        if (there == 0 || there >> kFlagBits == wanted) return slot;
    }
}

bool NameKeySet::Find(std::uint64_t key, unsigned& flags) const {
    const std::uint64_t stored = Stored(key, 0);
    const Shard& shard = shards_[ShardOf(stored)];
    if (shard.slots.empty()) return false;
    const std::uint64_t there = shard.slots[SlotOf(shard, stored)];
    if (there == 0) return false;
    flags = static_cast<unsigned>(there & ((1u << kFlagBits) - 1));
    return true;
}

void NameKeySet::Grow(Shard& shard) {
    std::vector<std::uint64_t> old(shard.slots.empty() ? 16 : shard.slots.size() * 2, 0);
    old.swap(shard.slots);
    for (const std::uint64_t there : old)
        if (there != 0) shard.slots[SlotOf(shard, there)] = there;
}

bool NameKeySet::Insert(std::uint64_t key, unsigned flags) {
    const std::uint64_t stored = Stored(key, flags & ((1u << kFlagBits) - 1));
    Shard& shard = shards_[ShardOf(stored)];
    if ((shard.size + 1) * 8 > shard.slots.size() * 7) Grow(shard);
    const std::size_t slot = SlotOf(shard, stored);
    if (shard.slots[slot] != 0) return false;
    shard.slots[slot] = stored;
    ++shard.size;
    ++size_;
    return true;
}

}  // namespace vt4
