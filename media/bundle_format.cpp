/*
 * Encodes and decodes the parts of a texture bundle and checks what they hold. A reader compares a
 * part's header with the expected one, then hands out entries one at a time while counting down
 * the bytes left in the file. The name set refuses entries whose paths collide once letter case is
 * folded, and records which can be the source of a copy. The content check is separate from
 * reading: it hashes an entry's data, unpacked if need be, and compares the digest before the
 * final piece is passed on.
 */
#include "media/bundle_format.h"

#include <cstring>
#include <new>

#include "core/file_names.h"
#include "core/text.h"
#include "media/texture_paths.h"
#include "platform/digests.h"

namespace vt4::bundle {

// Starts at the last byte, the most significant: 34 12 gives 0x12, then 0x1234. `bytes` is at most
// 8, the width of the result.
std::uint64_t GetLittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

// Bits above the `bytes` written are dropped, so the value must fit the field.
void PutLittleEndian(unsigned char* p, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// ---- the part header ------------------------------------------------------------------

bool DecodePartHeader(const unsigned char bytes[PartHeaderBytes], PartHeader& header) {
    if (std::memcmp(bytes, PartMagic, PartMagicBytes) != 0) return false;
    PartHeader read;
    read.partNumber = static_cast<std::uint32_t>(GetLittleEndian(bytes + 8, 4));
    read.partCount = static_cast<std::uint32_t>(GetLittleEndian(bytes + 12, 4));
    std::memcpy(read.bundleId.data(), bytes + 16, read.bundleId.size());
    read.entryCount = static_cast<std::uint32_t>(GetLittleEndian(bytes + 32, 4));
    read.fileCount = static_cast<std::uint32_t>(GetLittleEndian(bytes + 36, 4));
    read.unpackedBytes = GetLittleEndian(bytes + 40, 8);
    read.partBytes = GetLittleEndian(bytes + 48, 8);
    // A count of 0 fails too, because no number can be both at least 1 and at most 0. `header` is
    // assigned only after this test, so a refused part leaves it as it was.
    if (read.partNumber < 1 || read.partNumber > read.partCount || read.partCount > MaxParts) return false;
    header = read;
    return true;
}

Bytes EncodePartHeader(const PartHeader& header) {
    // Zero-filled so that bytes 56 to 63, which no field covers, have a fixed value; the decoder
    // ignores them.
    Bytes out(PartHeaderBytes, 0);
    std::memcpy(out.data(), PartMagic, PartMagicBytes);
    PutLittleEndian(out.data() + 8, header.partNumber, 4);
    PutLittleEndian(out.data() + 12, header.partCount, 4);
    std::memcpy(out.data() + 16, header.bundleId.data(), header.bundleId.size());
    PutLittleEndian(out.data() + 32, header.entryCount, 4);
    PutLittleEndian(out.data() + 36, header.fileCount, 4);
    PutLittleEndian(out.data() + 40, header.unpackedBytes, 8);
    PutLittleEndian(out.data() + 48, header.partBytes, 8);
    return out;
}

// ---- entries ------------------------------------------------------------------------

namespace {

struct EntryHeader {
    std::size_t pathBytes = 0;
    std::uint8_t kind = 0;
    std::uint64_t unpackedSize = 0;
    std::uint64_t storedSize = 0;
};

// The digest goes straight into the caller's entry, which keeps it. Byte 3 belongs to no field and
// is skipped.
EntryHeader DecodeEntryHeader(const unsigned char bytes[EntryHeaderBytes], EntryDigest& digest) {
    EntryHeader header;
    header.pathBytes = static_cast<std::size_t>(GetLittleEndian(bytes, 2));
    header.kind = bytes[2];
    header.unpackedSize = GetLittleEndian(bytes + 4, 8);
    header.storedSize = GetLittleEndian(bytes + 12, 8);
    std::memcpy(digest.data(), bytes + 20, digest.size());
    return header;
}

// The size limits also keep the sum of path length and stored size far from overflowing when Next
// compares it with the bytes left.
bool FollowsTheRules(const EntryHeader& header) {
    return header.pathBytes != 0 && header.kind <= LastEntryKind && header.unpackedSize <= MaxEntryBytes &&
           header.storedSize <= MaxEntryBytes;
}

}  // namespace

// Nothing is validated here, so an entry that breaks the reader's rules can be written on purpose,
// for example with a stored size that differs from its data.
Bytes EncodeEntry(const Entry& entry, const std::uint64_t* storedSize) {
    Bytes out(EntryHeaderBytes, 0);
    out.reserve(EntryHeaderBytes + entry.path.size() + entry.data.size());
    PutLittleEndian(out.data(), entry.path.size(), 2);
    out[2] = entry.kind;
    PutLittleEndian(out.data() + 4, entry.unpackedSize, 8);
    PutLittleEndian(out.data() + 12, storedSize ? *storedSize : entry.data.size(), 8);
    std::memcpy(out.data() + 20, entry.digest.data(), entry.digest.size());
    out.insert(out.end(), entry.path.begin(), entry.path.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

std::string PartFileName(const std::string& release, std::uint32_t number, std::uint32_t count) {
    return WideToUtf8(TexturePartPrefix) + release + "-" + std::to_string(number) + "of" + std::to_string(count) +
           WideToUtf8(TexturePartExtension);
}

// ---- reading a part -------------------------------------------------------------------

PartReader::PartReader(const std::wstring& path, const PartHeader& expected) : expected_(expected) {
    opened_ = file_.Open(path);
}

// A failed step does not rewind the file, so the caller has to stop at the first result other than
// Entry.
PartReader::Step PartReader::Next(Entry& entry) {
    if (!opened_) return Step::NotOpened;
    if (!started_) {
        started_ = true;
        unsigned char bytes[PartHeaderBytes];
        PartHeader header;
        // Size sets `left_` to the whole file's length, from which each later read is subtracted.
        if (!file_.Size(left_) || left_ < sizeof bytes || !file_.ReadExact(bytes, sizeof bytes) ||
            !DecodePartHeader(bytes, header) || !(header == expected_))
            return Step::HeaderDiffers;
        left_ -= sizeof bytes;
    }
    // With an entry count of 2, the third call ends here. `left_` is kept, so the surplus can
    // still be asked for after BytesAfter.
    if (number_ == expected_.entryCount) return left_ == 0 ? Step::End : Step::BytesAfter;
    // Counted before reading, so that EntryNumber names the entry in which a read fails.
    ++number_;

    unsigned char bytes[EntryHeaderBytes];
    if (left_ < sizeof bytes || !file_.ReadExact(bytes, sizeof bytes)) return Step::CutShort;
    left_ -= sizeof bytes;
    Entry read;
    const EntryHeader header = DecodeEntryHeader(bytes, read.digest);
    if (!FollowsTheRules(header)) return Step::BadHeader;
    // What the rest of the file cannot hold is a short read to come: no
    // memory is set aside for it.
    if (header.pathBytes + header.storedSize > left_) return Step::CutShort;
    // With 1000 bytes left, a path of 20 and data of 900 leave 80 for the entries that follow.
    left_ -= header.pathBytes + header.storedSize;
    read.kind = header.kind;
    read.unpackedSize = header.unpackedSize;
    read.path.resize(header.pathBytes);
    if (!file_.ReadExact(read.path.data(), read.path.size())) return Step::CutShort;
    try {
        read.data.resize(static_cast<std::size_t>(header.storedSize));
    } catch (const std::bad_alloc&) {
        entry = Entry();
        entry.path = std::move(read.path);
        return Step::NoMemory;
    }
    if (!read.data.empty() && !file_.ReadExact(read.data.data(), read.data.size())) return Step::CutShort;
    entry = std::move(read);
    return Step::Entry;
}

// ---- the names of the entries ---------------------------------------------------------

bool EntryNames::Find(const std::string& path, unsigned& flags) const {
    // The folded key finds the entry whatever its case; the rest decides whether the spelling is
    // the same. If the accepted entry is "Ab", "ab" hits the key but lacks kSpelledAsFolded, while
    // "Ab" is found among the spellings.
    const std::string folded = AsciiLower(path);
    if (!files_.Find(NameKey(folded), flags)) return false;
    if (folded == path) return (flags & kSpelledAsFolded) != 0;
    // No two entries share a folded name: a key of this spelling is that entry's.
    return spellings_.Find(NameKey(path), flags);
}

void EntryNames::Note(std::string* other, std::uint64_t key) const {
    if (!other) return;
    const auto name = spelled_.find(key);
    *other = name == spelled_.end() ? std::string() : name->second;
}

// All tests come before the first insert, so a refused name leaves the sets unchanged and cannot
// cause later clashes.
EntryNames::Verdict EntryNames::Add(const std::string& path, EntryKind kind, std::string* other) {
    if (!IsAllowedTexturePath(path)) return Verdict::Unexpected;
    const std::string folded = AsciiLower(path);
    const std::uint64_t key = NameKey(folded);
    unsigned flags = 0;
    if (files_.Holds(key)) {
        if (Find(path, flags)) return Verdict::Unexpected;  // the same path again
        Note(other, key);
        return Verdict::CaseTwin;
    }
    // An earlier "a/b" made "a" a folder, so a file "a" is refused here. The loop below catches
    // the reverse order.
    if (folders_.Holds(key)) {
        Note(other, key);
        return Verdict::FileAndFolder;
    }
    std::vector<std::uint64_t> above;
    // Visits each folder above the file: "a/b/c" gives "a", then "a/b".
    for (std::size_t slash = folded.find('/'); slash != std::string::npos; slash = folded.find('/', slash + 1)) {
        const std::uint64_t folder = NameKey(std::string_view(folded).substr(0, slash));
        if (files_.Holds(folder)) {
            Note(other, folder);
            return Verdict::FileAndFolder;
        }
        above.push_back(folder);
    }
    // A copy lacks kContent, so it cannot serve as the source of another copy.
    const unsigned content = kind == EntryKind::Copy ? 0 : kContent;
    files_.Insert(key, content | (folded == path ? kSpelledAsFolded : 0));
    // The content flag is repeated here because Find takes the flags of such a name from this set.
    if (folded != path) spellings_.Insert(NameKey(path), content);
    // Files and folders can share the `spelled_` map, since a key accepted as one is refused as
    // the other. A folder keeps the path of the entry that first introduced it.
    for (const std::uint64_t folder : above)
        if (folders_.Insert(folder) && keepSpellings_) spelled_.emplace(folder, path);
    if (keepSpellings_) spelled_.emplace(key, path);
    ++count_;
    return Verdict::Accepted;
}

bool EntryNames::Holds(const std::string& path) const {
    unsigned flags = 0;
    return Find(path, flags);
}

bool EntryNames::IsContentSource(const std::string& path) const {
    unsigned flags = 0;
    return Find(path, flags) && (flags & kContent) != 0;
}

// ---- an entry's content ---------------------------------------------------------------

ContentCheck CheckEntryContent(const Entry& entry, platform::LzmsDecompressor* decompressor,
                               platform::LzmsScratch& scratch, const platform::LzmsBlockSink& sink) {
    const bool lzms = entry.kind == static_cast<std::uint8_t>(EntryKind::Lzms);
    // Data that is not LZMS is passed on as it is, so its length has to equal the unpacked size.
    if (!lzms && entry.data.size() != entry.unpackedSize) return ContentCheck::WrongSize;

    platform::Sha256Stream hash;
    std::uint64_t produced = 0;
    bool checked = false;
    ContentCheck verdict = ContentCheck::Intact;
    // Finishes the hash, and sets `checked` so that this happens only once per entry.
    auto matches = [&] {
        checked = true;
        unsigned char digest[32];
        return hash.Finish(digest) && std::memcmp(digest, entry.digest.data(), sizeof digest) == 0;
    };
    // The piece that completes the entry reaches the sink only after the
    // digest of the whole has matched.
    auto take = [&](const unsigned char* data, std::size_t size) {
        if (!hash.Add(data, size)) {
            verdict = ContentCheck::Mismatch;
            return false;
        }
        // For 100 bytes arriving as 64 and 36, the first piece goes to the sink at once; the
        // second brings the total to 100, so the digest is compared before the sink sees it.
        produced += size;
        if (produced == entry.unpackedSize && !matches()) {
            verdict = ContentCheck::Mismatch;
            return false;
        }
        if (sink && !sink(data, size)) {
            verdict = ContentCheck::Stopped;
            return false;
        }
        return true;
    };

    if (lzms) {
        switch (platform::LzmsDecompressBlocks(decompressor, entry.data.data(), entry.data.size(), entry.unpackedSize,
                                               scratch, take)) {
            case platform::LzmsResult::Done: break;
            case platform::LzmsResult::Damaged: return ContentCheck::Damaged;
            case platform::LzmsResult::NoMemory: return ContentCheck::NoMemory;
            // Stopped means that `take` returned false; `verdict` tells a digest failure from a
            // sink that declined.
            case platform::LzmsResult::Stopped: return verdict;
        }
    } else if (!entry.data.empty() && !take(entry.data.data(), entry.data.size())) {
        return verdict;
    }
    // An empty entry yields no piece to trigger the comparison in `take`, so its digest is checked
    // here.
    if (!checked && !matches()) return ContentCheck::Mismatch;
    return ContentCheck::Intact;
}

}  // namespace vt4::bundle
