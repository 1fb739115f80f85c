#include "core/name_keys.h"

#include <algorithm>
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
    const std::size_t size = shard.slots.size();
    // The key's bits are well mixed: the 32 above the flags pick the first
    // slot, as a fraction of the table's size, the highest the shard.
    for (std::size_t slot = static_cast<std::size_t>(((wanted & 0xffffffffu) * size) >> 32);;
         slot = slot + 1 == size ? 0 : slot + 1) {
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
    // Half again, then a third again (16, 24, 32, 48...): a set a little
    // past a power of two is not held in a table of twice its size.
    const std::size_t size = shard.slots.size();
    std::vector<std::uint64_t> old(size == 0 ? 16 : (size & (size - 1)) == 0 ? size / 2 * 3 : size / 3 * 4, 0);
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

namespace {

// Each name in a block follows its length, seven bits a byte, lowest first.
void AppendLength(std::string& block, std::size_t length) {
    for (; length >= 0x80; length >>= 7) block.push_back(static_cast<char>((length & 0x7f) | 0x80));
    block.push_back(static_cast<char>(length));
}

std::string_view NameFrom(const std::string& block, std::size_t& start) {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(block[start++]);
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if (byte < 0x80) break;
    }
    const std::string_view name = std::string_view(block).substr(start, length);
    start += length;
    return name;
}

}  // namespace

std::string_view NameSet::At(std::uint64_t slot) const {
    const std::uint64_t place = (slot & ((std::uint64_t{1} << kPlaceBits) - 1)) - 1;
    std::size_t start = static_cast<std::size_t>(place & (kBlock - 1));
    return NameFrom(blocks_[static_cast<std::size_t>(place >> kOffsetBits)], start);
}

std::size_t NameSet::SlotOf(std::uint64_t key, std::string_view name) const {
    const std::uint64_t tag = key >> kPlaceBits;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t there = table_[slot];
        if (there == 0 || (there >> kPlaceBits == tag && At(there) == name)) return slot;
    }
}

void NameSet::Grow() {
    std::vector<std::uint64_t> old(table_.empty() ? 64 : table_.size() * 2, 0);
    old.swap(table_);
    const std::size_t mask = table_.size() - 1;
    for (const std::uint64_t there : old) {
        if (there == 0) continue;
        // The names are unique: only an empty slot is looked for.
        std::size_t slot = static_cast<std::size_t>(NameKey(At(there))) & mask;
        while (table_[slot] != 0) slot = (slot + 1) & mask;
        table_[slot] = there;
    }
}

bool NameSet::Add(std::string_view name) {
    // At most seven eighths of the table in use: the bits of the key in each
    // slot spare the comparisons of text that a longer probe would cost.
    if ((size_ + 1) * 8 > table_.size() * 7) Grow();
    const std::uint64_t key = NameKey(name);
    const std::size_t slot = SlotOf(key, name);
    if (table_[slot] != 0) return false;
    // A name longer than a block has a block of its own, starting it.
    const std::size_t bytes = name.size() + 10;
    if (blocks_.empty() || blocks_.back().size() + bytes > kBlock || blocks_.back().size() >= kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlock, bytes));
    }
    std::string& block = blocks_.back();
    const std::uint64_t place = (static_cast<std::uint64_t>(blocks_.size() - 1) << kOffsetBits | block.size()) + 1;
    AppendLength(block, name.size());
    block.append(name);
    table_[slot] = (key >> kPlaceBits) << kPlaceBits | place;
    ++size_;
    return true;
}

bool NameSet::Holds(std::string_view name) const { return !table_.empty() && table_[SlotOf(NameKey(name), name)] != 0; }

bool NameSet::ForEach(const std::function<bool(std::string_view)>& each) const {
    for (const std::string& block : blocks_) {
        for (std::size_t start = 0; start < block.size();)
            if (!each(NameFrom(block, start))) return false;
    }
    return true;
}

}  // namespace vt4
