/*
 * Checks the keyed hash of names, the two sets that hold names or their 64-bit keys, and the
 * verdicts on the names of bundle entries. The hash is first held to fixed results for a known key
 * and message. The sets are then filled with tens of thousands of entries and asked for names both
 * present and absent, so that an entry lost or invented while a table grows is noticed. The last
 * test asks the entry names the same questions with the spellings kept and dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/name_keys.h"
#include "media/bundle_format.h"

namespace vt4 {
namespace {

TEST(NameKeys, SipHashGivesThePublishedValues) {
    SipKey key;
    for (unsigned i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(i);
    std::string message;
    for (char c = 0; c < 15; ++c) message.push_back(c);
    EXPECT_EQ(SipHash24(key, ""), 0x726fdb47dd0e0e31ull);
    // SipHash reads words of eight bytes: the lengths 0, 8 and 15 leave nothing, nothing after one
    // full word, and seven bytes for the last block.
    EXPECT_EQ(SipHash24(key, message.substr(0, 8)), 0x93f5f5799a932462ull);
    EXPECT_EQ(SipHash24(key, message), 0xa129ca6149be45e5ull);
}

TEST(NameKeys, ASetHoldsEachKeyOnceWithItsFlagsThroughEveryGrowth) {
    NameKeySet set;
    constexpr unsigned kKeys = 50000;
    // The flags run 0, 1, 2, 3 and round again. Two names sharing a 64-bit key would fail here, at
    // odds below one in ten billion.
    for (unsigned i = 0; i < kKeys; ++i) ASSERT_TRUE(set.Insert(NameKey("name" + std::to_string(i)), i % 4)) << i;
    // The key whose stored form would read as an empty slot.
    EXPECT_TRUE(set.Insert(0, 3));
    // Starts unlike the 3 stored, so a Find that leaves the flags unwritten is noticed.
    unsigned zeroFlags = 0;
    EXPECT_TRUE(set.Find(0, zeroFlags));
    EXPECT_EQ(zeroFlags, 3u);
    EXPECT_EQ(set.Size(), kKeys + 1);
    for (unsigned i = 0; i < kKeys; ++i) {
        const std::uint64_t key = NameKey("name" + std::to_string(i));
        // No key is stored with 9, so the value read back can only come from the set.
        unsigned flags = 9;
        ASSERT_TRUE(set.Find(key, flags)) << i;
        EXPECT_EQ(flags, i % 4);
        // The flags offered differ from those stored for every i (for i = 3, 0 against 3), so an
        // overwrite would show in the next Find.
        EXPECT_FALSE(set.Insert(key, (i + 1) % 4));
        ASSERT_TRUE(set.Find(key, flags));
        EXPECT_EQ(flags, i % 4) << "a second insert changes nothing";
        EXPECT_FALSE(set.Holds(NameKey("other" + std::to_string(i))));
    }
}

TEST(NameKeys, KeysDifferFromProcessToProcessButNotWithinOne) {
    // The same text from two places in memory must give one key: the characters count, not the
    // address.
    EXPECT_EQ(NameKey("vt4patch-hd-textures/a.dds"), NameKey(std::string("vt4patch-hd-textures/a.dds")));
    EXPECT_NE(NameKey("vt4patch-hd-textures/a.dds"), NameKey("vt4patch-hd-textures/A.dds"));
    SipKey zero{};
    EXPECT_NE(NameKey("vt4patch-hd-textures/a.dds"), SipHash24(zero, "vt4patch-hd-textures/a.dds"));
}

// The names go in blocks of 64 KiB: a name that does not fit starts the
// next, one longer than a block has one of its own, and each is told apart
// from every other exactly, however alike, through every growth of the table.
TEST(NameSet, HoldsEachNameOnceExactlyAcrossBlocksAndGrowths) {
    NameSet set;
    // Near twins by case, slash, space or last letter, two names longer than a block, and names
    // holding a zero byte. Those need an explicit length, as a plain literal would end at the
    // zero.
    std::vector<std::string> names = {"",
                                      "a",
                                      "A",
                                      "a/",
                                      "vt4patch-hd-textures/a.dds",
                                      "vt4patch-hd-textures/a.dds ",
                                      std::string(70000, 'x'),
                                      std::string(70000, 'x') + "y",
                                      std::string(200, 'z'),
                                      std::string(1, '\0'),
                                      std::string("a\0b", 3)};
    // About 1.4 MB of names in all, enough for more than twenty blocks. The set number is i % 7,
    // so t7 lies in set0 and t8 in set1.
    for (int i = 0; i < 40000; ++i)
        names.push_back("vt4patch-hd-textures/set" + std::to_string(i % 7) + "/t" + std::to_string(i) + ".dds");
    for (const std::string& name : names) ASSERT_TRUE(set.Add(name)) << name.size();
    EXPECT_EQ(set.Size(), names.size());
    for (const std::string& name : names) {
        ASSERT_TRUE(set.Holds(name)) << name.substr(0, 40);
        EXPECT_FALSE(set.Add(name)) << name.substr(0, 40);
    }
    EXPECT_EQ(set.Size(), names.size()) << "a second add changes nothing";
    // Each is close to a name that was added: t7 is in set0 and not set1, "t0.dd" is the start of
    // "t0.dds", and 70001 times x has the length of the long name ending in y and differs only in
    // its last byte.
    const std::vector<std::string> others = {"b",
                                             "vt4patch-hd-textures/A.dds",
                                             std::string("a\0c", 3),
                                             std::string(2, '\0'),
                                             "vt4patch-hd-textures/set1/t7.dds",
                                             "vt4patch-hd-textures/set0/t0.dd",
                                             std::string(70001, 'x')};
    for (const std::string& other : others) EXPECT_FALSE(set.Holds(other)) << other.substr(0, 40);
    std::vector<std::string> seen;
    // The views are copied into strings at once, so the comparison below does not depend on how
    // long they stay valid.
    set.ForEach([&](std::string_view name) {
        seen.emplace_back(name);
        return true;
    });
    EXPECT_EQ(seen, names) << "in the order added";
    std::size_t calls = 0;
    // The callback answers true, true, false: the third answer ends the walk and becomes its
    // result.
    EXPECT_FALSE(set.ForEach([&](std::string_view) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3u);
    const NameSet empty;
    EXPECT_FALSE(empty.Holds(""));
    // With no names the callback is never asked, so its false cannot reach the result.
    EXPECT_TRUE(empty.ForEach([](std::string_view) { return false; }));
}

TEST(EntryNames, VerdictsAndExactSpellingsFromKeysAlone) {
    using bundle::EntryKind;
    using bundle::EntryNames;
    for (const auto spellings : {EntryNames::Spellings::Dropped, EntryNames::Spellings::Kept}) {
        const bool kept = spellings == EntryNames::Spellings::Kept;
        SCOPED_TRACE(kept ? "spellings kept" : "spellings dropped");
        EntryNames names(spellings);
        // The folder is Units here and units in the next name. Both are accepted: folders may
        // differ in case as long as the whole names do not match.
        const std::string a = "vt4patch-hd-textures/Units/Knight.dds";
        const std::string b = "vt4patch-hd-textures/units/archer.dds";
        const std::string copy = "vt4patch-hd-textures/units/archer2.dds";
        ASSERT_EQ(names.Add(a, EntryKind::Lzms), EntryNames::Verdict::Accepted);
        ASSERT_EQ(names.Add(b, EntryKind::Stored), EntryNames::Verdict::Accepted);
        ASSERT_EQ(names.Add(copy, EntryKind::Copy), EntryNames::Verdict::Accepted);

        struct Case {
            std::string path;
            EntryNames::Verdict verdict;
            std::string other;  // when the spellings are kept
        };
        // An exact repeat is Unexpected, while the same name in other case is a CaseTwin. UNITS
        // clashes as a file with the folder that the names above imply, and knight.dds/x.dds uses
        // a file as a folder.
        const Case cases[] = {
            {a, EntryNames::Verdict::Unexpected, ""},
            {b, EntryNames::Verdict::Unexpected, ""},
            {"vt4patch-hd-textures/units/knight.dds", EntryNames::Verdict::CaseTwin, a},
            {"vt4patch-hd-textures/UNITS/ARCHER.DDS", EntryNames::Verdict::CaseTwin, b},
            {"vt4patch-hd-textures/UNITS", EntryNames::Verdict::FileAndFolder, a},
            {"vt4patch-hd-textures/units/knight.dds/x.dds", EntryNames::Verdict::FileAndFolder, a},
            {"vt4patch-hd-textures/units/../x.dds", EntryNames::Verdict::Unexpected, ""},
        };
        for (const Case& c : cases) {
            // With the spellings dropped the string must come back empty, so a value left over
            // from before would fail.
            std::string other = "untouched";
            EXPECT_EQ(names.Add(c.path, EntryKind::Stored, &other), c.verdict) << c.path;
            if (c.verdict != EntryNames::Verdict::Unexpected) {
                EXPECT_EQ(other, kept ? c.other : "") << c.path;
            }
        }
        // Seven more names were offered and refused, and none of them may be counted.
        EXPECT_EQ(names.Count(), 3u);

        EXPECT_TRUE(names.Holds(a));
        EXPECT_TRUE(names.Holds(b));
        EXPECT_TRUE(names.Holds(copy));
        EXPECT_FALSE(names.Holds("vt4patch-hd-textures/units/knight.dds")) << "spelled otherwise";
        // Joins the folder as a spells it to the file as b spells it: both parts are known, the
        // whole is not.
        EXPECT_FALSE(names.Holds("vt4patch-hd-textures/Units/archer.dds")) << "spelled otherwise";
        EXPECT_FALSE(names.Holds("vt4patch-hd-textures/units")) << "a folder";
        // Lzms and Stored entries can serve as the source of a copy; a Copy entry is held by name
        // but cannot.
        EXPECT_TRUE(names.IsContentSource(a));
        EXPECT_TRUE(names.IsContentSource(b));
        EXPECT_FALSE(names.IsContentSource(copy)) << "a copy";
        EXPECT_FALSE(names.IsContentSource("vt4patch-hd-textures/units/Archer.dds"));
    }
}

}  // namespace
}  // namespace vt4
