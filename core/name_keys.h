// Names kept as 64-bit keys: where a run must remember every name of a large
// set (the entries of a texture bundle, the folders it made) only to ask
// whether one came before, a key of each costs a few bytes where the name
// would cost dozens. The keys are SipHash-2-4 values under a key drawn afresh
// for each process, so that no bundle can be made whose names meet by
// design; two names that differ meet by chance about once in 2^62 pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt4 {

using SipKey = std::array<unsigned char, 16>;

// SipHash-2-4 of `data` under `key`.
std::uint64_t SipHash24(const SipKey& key, std::string_view data);

// The key of a name in this process.
std::uint64_t NameKey(std::string_view name);

// A set of name keys, each with two bits of the caller's beside it, in
// nine to fourteen bytes a key: open tables at most seven eighths full, one for
// each of kShards ranges of keys, each grown apart, so that growing never
// holds two copies of more than a small part of the set. The two lowest
// bits of a key are not told apart: they hold the caller's bits.
class NameKeySet {
public:
    static constexpr unsigned kFlagBits = 2;

    // The caller's bits of `key`, when the set holds it.
    bool Find(std::uint64_t key, unsigned& flags) const;
    bool Holds(std::uint64_t key) const {
        unsigned flags = 0;
        return Find(key, flags);
    }
    // Adds `key` with `flags` (below 1 << kFlagBits); false, changing
    // nothing, when the set holds it already.
    bool Insert(std::uint64_t key, unsigned flags = 0);
    std::size_t Size() const { return size_; }

private:
    static constexpr unsigned kShardBits = 6;
    static constexpr std::size_t kShards = std::size_t{1} << kShardBits;
    struct Shard {
        std::vector<std::uint64_t> slots;  // 0 is an empty slot
        std::size_t size = 0;
    };

    static std::uint64_t Stored(std::uint64_t key, unsigned flags);
    static std::size_t ShardOf(std::uint64_t stored) { return static_cast<std::size_t>(stored >> (64 - kShardBits)); }
    // Where the stored value is in `shard`, or the empty slot where it goes.
    static std::size_t SlotOf(const Shard& shard, std::uint64_t stored);
    static void Grow(Shard& shard);

    std::vector<Shard> shards_ = std::vector<Shard>(kShards);
    std::size_t size_ = 0;
};

// A set of names that must be told apart exactly, since a decision rests on
// the answer (whether a file is the patch's, whether a folder was made): each
// name once, in blocks of text filled one after another and never copied to
// make room, found through an open table of their places chosen by their
// keys. A name costs its length, a byte or two more and nine to eighteen
// bytes of table (slots of eight bytes, at most seven eighths in use).
class NameSet {
public:
    // False, changing nothing, when the set holds `name` already.
    bool Add(std::string_view name);
    bool Holds(std::string_view name) const;
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Calls `each` with every name, in the order added, until it returns
    // false; false then.
    bool ForEach(const std::function<bool(std::string_view)>& each) const;

private:
    static constexpr unsigned kOffsetBits = 16;
    static constexpr std::size_t kBlock = std::size_t{1} << kOffsetBits;
    static constexpr unsigned kPlaceBits = 40;  // a block's number and the offset in it, plus one

    std::string_view At(std::uint64_t slot) const;
    // Where `name` of `key` is in the table, or the empty slot where it goes.
    std::size_t SlotOf(std::uint64_t key, std::string_view name) const;
    void Grow();

    // A slot holds the key's highest bits above the name's place plus one; 0
    // is an empty slot. The bits of the key spare most comparisons of text.
    std::vector<std::uint64_t> table_;
    std::vector<std::string> blocks_;  // each name after its length
    std::size_t size_ = 0;
};

}  // namespace vt4
