// The texture bundle's part file format, in one place: the 64-byte part
// header, the 52-byte entry header that precedes each entry's path and data,
// the entry kinds and limits, a reader that walks a part's entries front to
// back, the rules for the names entries give, and the check of an entry's
// content against its digest. The installer, `vt4bundle verify` and the bundle
// writer all go through it. Every number is unsigned little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/name_keys.h"
#include "platform/lzms.h"
#include "platform/streams.h"

namespace vt4::bundle {

using Bytes = std::vector<unsigned char>;
using EntryDigest = std::array<unsigned char, 32>;
using BundleId = std::array<unsigned char, 16>;

inline constexpr char PartMagic[] = "VT4TEX01";  // the first 8 bytes of every part
inline constexpr std::size_t PartMagicBytes = 8;
inline constexpr std::size_t PartHeaderBytes = 64;
inline constexpr std::size_t EntryHeaderBytes = 52;
inline constexpr std::uint32_t MaxParts = 1000;
// The most bytes an entry may unpack to, and the most it may store.
inline constexpr std::uint64_t MaxEntryBytes = 0x80000000ull;

enum class EntryKind : std::uint8_t { Stored = 0, Lzms = 1, Copy = 2 };
inline constexpr std::uint8_t LastEntryKind = static_cast<std::uint8_t>(EntryKind::Copy);

// The unsigned little-endian number in the `bytes` bytes at `p`, and back.
std::uint64_t GetLittleEndian(const unsigned char* p, int bytes);
void PutLittleEndian(unsigned char* p, std::uint64_t value, int bytes);

struct PartHeader {
    std::uint32_t partNumber = 1;
    std::uint32_t partCount = 1;
    BundleId bundleId{};
    std::uint32_t entryCount = 0;
    std::uint32_t fileCount = 0;
    std::uint64_t unpackedBytes = 0;
    std::uint64_t partBytes = 0;

    bool operator==(const PartHeader&) const = default;
};

// False when the magic differs or the part number or count is out of range
// (1 <= number <= count <= MaxParts).
bool DecodePartHeader(const unsigned char bytes[PartHeaderBytes], PartHeader& header);
Bytes EncodePartHeader(const PartHeader& header);

// One entry as it is stored; `kind` is a byte so that a damaged kind can be
// stored and read back.
struct Entry {
    std::string path;  // UTF-8, '/' between folders
    std::uint8_t kind = 0;
    std::uint64_t unpackedSize = 0;
    EntryDigest digest{};
    Bytes data;  // stored bytes, LZMS buffer, or the copy's source path
};

// Entry header, path and data; the stored size is the data's size unless
// `storedSize` overrides it.
Bytes EncodeEntry(const Entry& entry, const std::uint64_t* storedSize = nullptr);

// "VT4Hire-ModernizationPatch-Textures-<release>-<number>of<count>.vt4tex"
std::string PartFileName(const std::string& release, std::uint32_t number, std::uint32_t count);

// Reads one part front to back: its header, which must be the one expected,
// then exactly the header's entries, then nothing more. Data the part cannot
// hold is never allocated: a size beyond what is left of the file is damage.
class PartReader {
public:
    enum class Step {
        Entry,          // `entry` holds the next entry
        End,            // every entry has been read and the file ends there
        NotOpened,      // the file cannot be opened
        HeaderDiffers,  // the header is not the one expected (or cannot be read)
        CutShort,       // the file ends inside an entry
        BadHeader,      // an entry header breaks a rule (path length 0, kind, sizes)
        BytesAfter,     // bytes follow the last entry (see BytesAfterLastEntry)
        NoMemory,       // an entry's data could not be had
    };

    // Opens the part. The header is checked by the first Next.
    PartReader(const std::wstring& path, const PartHeader& expected);

    // The next entry. On NoMemory, `entry` holds the path alone.
    Step Next(Entry& entry);
    bool Opened() const { return opened_; }
    // The number of the entry read last (1-based), or about to be read when
    // Next failed inside one.
    std::uint32_t EntryNumber() const { return number_; }
    std::uint64_t BytesAfterLastEntry() const { return left_; }

private:
    platform::InputFile file_;
    PartHeader expected_;
    bool opened_ = false;
    bool started_ = false;
    std::uint32_t number_ = 0;
    std::uint64_t left_ = 0;  // bytes of the file after what has been read
};

// The names the entries of one bundle give, entry after entry, across its
// parts. On Windows and in Wine prefixes names differ without regard to
// letter case, so two entries whose names differ only so would write one
// file, and an entry named like a folder of another cannot be written.
// Each name is kept as a key (core/name_keys.h): a few bytes an entry
// however long the names, so that a bundle of any number of files is
// checked in little memory. Only with Spellings::Kept does it keep the names
// themselves, to name the earlier entry of a twin or a clash.
class EntryNames {
public:
    enum class Spellings { Dropped, Kept };
    enum class Verdict {
        Accepted,
        Unexpected,     // the path rule refuses it, or the same path came before
        CaseTwin,       // an earlier entry's name differs only in letter case
        FileAndFolder,  // an earlier entry's name is a folder of this one, or the other way round
    };

    explicit EntryNames(Spellings spellings = Spellings::Dropped) : keepSpellings_(spellings == Spellings::Kept) {}

    // Checks `path` against the names so far and keeps it when accepted; for
    // a twin or a clash, `other` names the earlier entry when the spellings
    // are kept. A copy's source needs no entry of its own here: see
    // IsContentSource.
    Verdict Add(const std::string& path, EntryKind kind, std::string* other = nullptr);
    std::size_t Count() const { return count_; }
    // Whether an entry spelled exactly `path` was accepted.
    bool Holds(const std::string& path) const;
    // A copy may only be made of a stored or LZMS entry of the bundle, whose
    // content its digest proves.
    bool IsContentSource(const std::string& path) const;

private:
    // The flags beside a file's key.
    static constexpr unsigned kSpelledAsFolded = 1;  // the entry's name is its folded name
    static constexpr unsigned kContent = 2;          // a stored or LZMS entry

    // The flags of the entry spelled exactly `path`, or false.
    bool Find(const std::string& path, unsigned& flags) const;
    void Note(std::string* other, std::uint64_t key) const;

    NameKeySet files_;      // each accepted entry's folded name
    NameKeySet spellings_;  // the exact names of those not spelled as folded
    NameKeySet folders_;    // every folder above an accepted entry, folded
    bool keepSpellings_ = false;
    std::map<std::uint64_t, std::string> spelled_;  // with Spellings::Kept: folded key -> an entry's name
    std::size_t count_ = 0;
};

enum class ContentCheck {
    Intact,
    WrongSize,  // a stored entry's data is not its unpacked size
    Damaged,    // LZMS data does not decode to exactly the unpacked size
    Mismatch,   // the digest cannot be computed or differs
    NoMemory,   // a block could not be had
    Stopped,    // the sink stopped
};

// Checks a stored or LZMS entry's content block by block: memory beyond the
// data is one block (at most 64 MiB) whatever the entry declares. Each piece
// produced goes to `sink` (when given) in order; the last piece only once
// the digest has matched, so an entry of one piece reaches the sink only
// intact. After a failure the pieces handed over are not to be used.
ContentCheck CheckEntryContent(const Entry& entry, platform::LzmsDecompressor* decompressor,
                               platform::LzmsScratch& scratch, const platform::LzmsBlockSink& sink = {});

}  // namespace vt4::bundle
