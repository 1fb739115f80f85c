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
#include <string_view>
#include <vector>

namespace vt4 {

using SipKey = std::array<unsigned char, 16>;

// SipHash-2-4 of `data` under `key`.
std::uint64_t SipHash24(const SipKey& key, std::string_view data);

// The key of a name in this process.
std::uint64_t NameKey(std::string_view name);

// A set of name keys, each with two bits of the caller's beside it; eight
// bytes a key and a table at most three quarters full. The two lowest bits
// of a key are not told apart: they hold the caller's bits.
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
    static std::uint64_t Stored(std::uint64_t key, unsigned flags);
    std::size_t SlotOf(std::uint64_t key) const;  // where the key is, or the empty slot where it goes
    void Grow();

    std::vector<std::uint64_t> slots_;  // 0 is an empty slot; a power of two in size
    std::size_t size_ = 0;
};

}  // namespace vt4
