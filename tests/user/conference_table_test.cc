/*
 * Checks who may use which conference, first through the bare access rule and then through whole
 * tables. The rule tests fill in AccessFacts by hand and ask DecideAccessRow and RowAdmits. The
 * table tests put a names file and a user file into a MemoryHost, have Build load them and run
 * BuildConferenceTable, and then look at the entries, the caller's standing and the count of
 * accessible conferences. All dates are set relative to kToday, so no result depends on the real
 * clock.
 */
#include "user/conference_table.h"

#include <gtest/gtest.h>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/memory_host.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::Conference;
using testing::UserFields;

// Above 32767, so dates near it fit the 16-bit expiry field only because that field is unsigned.
constexpr std::int32_t kToday = 46377;  // 12-22-26

// Whether the caller may use the conference, as the table decides it: the
// row of the access rule, and whether that row admits.
bool Admits(const AccessFacts& facts) { return RowAdmits(DecideAccessRow(facts)); }

// Required and effective level are both 0 in each row, so the level never bars anyone here and
// Open stands for the public flag alone. The third and fourth rows show the two ways in: once the
// registration has expired, the registered bit by itself no longer admits, but an open conference
// still does.
TEST(AccessRule, FollowsTheTableOverTheTwoBits) {
  struct Row {
    bool Registered, Expired, RegistrationExpired, Open;
    bool Accessible;
  };
  const Row rows[] = {
      // registered only: a member until the registration expires
      {true, false, false, false, true},
      {true, false, false, true, true},
      {true, false, true, false, false},
      {true, false, true, true, true},
      // both bits: a member before and after
      {true, true, false, false, true},
      {true, true, true, false, true},
      // expired bit only: never
      {false, true, false, true, false},
      {false, true, true, true, false},
      // neither: only when open
      {false, false, false, false, false},
      {false, false, false, true, true},
      {false, false, true, false, false},
      {false, false, true, true, true},
  };
  for (const Row& row : rows) {
    AccessFacts facts{.Registered = row.Registered,
                      .Expired = row.Expired,
                      .RegistrationExpired = row.RegistrationExpired,
                      .Public = row.Open,
                      .RequiredLevel = 0,
                      .EffectiveLevel = 0};
    EXPECT_EQ(Admits(facts), row.Accessible)
        << row.Registered << row.Expired << row.RegistrationExpired << row.Open;
  }
}

// Starts at the boundary: level 20 meets a required 20, and 19 does not. The last step takes away
// only the public flag while the level still suffices, which shows that both conditions are
// needed.
TEST(AccessRule, OpenNeedsPublicAndTheLevel) {
  AccessFacts facts{.Public = true, .RequiredLevel = 20, .EffectiveLevel = 20};
  EXPECT_TRUE(Admits(facts));
  facts.EffectiveLevel = 19;
  EXPECT_FALSE(Admits(facts));
  facts.EffectiveLevel = -1;
  facts.RequiredLevel = -2;  // levels compare signed
  EXPECT_TRUE(Admits(facts));
  facts.Public = false;
  EXPECT_FALSE(Admits(facts));
}

// The expiry day itself counts as expired: with today at 46377, a date of 46378 is still valid and
// 46377 is not. Date 0 means no expiry, although as a number it lies before today. Without
// subscription mode the same four dates all give false.
TEST(AccessRule, RegistrationExpiresOnItsDayAndOnlyInSubscriptionMode) {
  struct Row {
    std::uint16_t ExpiryDate;
    bool SubscriptionMode;
    bool Expired;
  };
  const Row rows[] = {
      {kToday + 1, true, false},  {kToday, true, true},
      {kToday - 1, true, true},   {0, true, false},  // no expiry date
      {kToday + 1, false, false}, {kToday, false, false},
      {kToday - 1, false, false}, {0, false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(RegistrationHasExpired(kToday, row.ExpiryDate, row.SubscriptionMode), row.Expired)
        << row.ExpiryDate << " " << row.SubscriptionMode;
  }
}

// Builds the table over a names file and a user file in the current folder
// of the host in memory. The board is in subscription mode unless
// `subscription` says otherwise.
ConferenceTable Build(testing::MemoryHost& memory, const std::string& names,
                      const UserFields& fields, std::int16_t highest, bool subscription = true) {
  // A names string that is empty leaves the names file out of the host, which is how a test gets a
  // board without one. A test may call this twice on one host, as the second call puts its own
  // files in place before loading.
  const testing::TestContext cx(memory);
  if (!names.empty()) memory.Put("CNAMES.@@@", names);
  memory.Put("USERS.SYS", testing::UsersSys(fields));
  HostConfiguration config;
  // The configuration says CNAMES.DAT while the records are stored as CNAMES.@@@;
  // ConferenceNamesPath must lead from one to the other for the table to find them.
  config.ConferenceNamesFile = "CNAMES.DAT";
  config.HighestConference = highest;
  config.SubscriptionMode = subscription;
  const auto user = LoadUserDoorFile(cx, "USERS.SYS");
  const host::File file = host::OpenForReading(cx, ConferenceNamesPath(config));
  return BuildConferenceTable(file, config, *user, kToday);
}

// The position in the list is the conference number. Each conference after MAIN has its own reason
// to admit or bar: 1 is open to all levels, 2 needs level 20, 3 is not public and so needs
// registration, and 4 needs level 90.
const std::vector<Conference> kFive = {{"MAIN", true, 0},
                                       {"PUBLIC", true, 0},
                                       {"LEVEL20", true, 20},
                                       {"PRIVATE", false, 0},
                                       {"HIGH", true, 90}};

// An entry keeps its decision in four bytes and gives it back whole, the
// caller's standing taken from the table.
TEST(ConferenceTable, AnEntryGivesBackTheDecisionItKeeps) {
  const auto ruled = [](AccessRow row, bool registered, bool expired, bool open,
                        std::int16_t level) {
    // The fixed true and -7 are the caller's standing, the same for all entries of a table, and
    // must match the arguments given to Whole below. The row is handed in, not worked out from the
    // facts, because this test is about storing a decision and not about making one.
    const AccessFacts facts{registered, expired, true, open, level, -7};
    return ConferenceAccess{ConferenceAccessKind::ByRule, row, RowAdmits(row), facts};
  };
  // The required levels include both ends of the 16-bit range and 300, which does not fit in one
  // byte, so a level cut short or stored without its sign would show.
  const ConferenceAccess cases[] = {
      {ConferenceAccessKind::Main, AccessRow::Barred, true, {}},
      {ConferenceAccessKind::AboveHighest, AccessRow::Barred, false, {}},
      {ConferenceAccessKind::NotInUserFile, AccessRow::Barred, false, {}},
      {ConferenceAccessKind::NoRecord, AccessRow::Barred, false, {}},
      ruled(AccessRow::Barred, false, true, true, 0),
      ruled(AccessRow::KeptAfterExpiry, true, true, false, 1),
      ruled(AccessRow::Registered, true, false, false, -32768),
      ruled(AccessRow::Open, false, false, true, 32767),
      ruled(AccessRow::NotPublic, false, false, false, 5),
      ruled(AccessRow::LevelTooLow, false, false, true, 300),
  };
  for (const ConferenceAccess& access : cases) {
    const KeptAccess kept(access);
    EXPECT_EQ(kept.MayUse(), access.MayUse) << static_cast<int>(access.Kind);
    const ConferenceAccess whole = kept.Whole(true, -7);
    EXPECT_EQ(whole.Kind, access.Kind);
    EXPECT_EQ(whole.MayUse, access.MayUse);
    // The other kinds are settled without the access rule, so their row and facts carry no meaning
    // to compare.
    if (access.Kind != ConferenceAccessKind::ByRule) continue;
    const auto row = static_cast<int>(access.Row);
    EXPECT_EQ(whole.Row, access.Row) << row;
    EXPECT_EQ(whole.Facts.Registered, access.Facts.Registered) << row;
    EXPECT_EQ(whole.Facts.Expired, access.Facts.Expired) << row;
    EXPECT_EQ(whole.Facts.Public, access.Facts.Public) << row;
    EXPECT_EQ(whole.Facts.RequiredLevel, access.Facts.RequiredLevel) << row;
    EXPECT_TRUE(whole.Facts.RegistrationExpired);
    EXPECT_EQ(whole.Facts.EffectiveLevel, -7);
  }
}

TEST(ConferenceTable, DecidesEachConferenceUpToTheHighest) {
  testing::MemoryHost memory;
  const ConferenceTable table =
      Build(memory, testing::NamesFile(kFive),
            {.SecurityLevel = 20, .ExpiryDate = kToday + 1, .Registered = {3}}, 4);
  // Forty entries although the names file has five records and the highest conference is 4: the
  // user file sets the table's size. A failed assertion stops the test before the entries are
  // indexed.
  ASSERT_EQ(table.Entries.size(), 40u);
  EXPECT_FALSE(table.RegistrationExpired);
  EXPECT_EQ(table.EffectiveLevel, 20);
  // Level 20 just meets conference 2, the registration valid until tomorrow opens private
  // conference 3, and conference 4 needs 90.
  const bool expected[] = {true, true, true, true, false};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(table.Entries[k].Access.MayUse(), expected[k]) << k;
  // Conferences 1, 2 and 3; conference 0 is usable but not counted.
  EXPECT_EQ(table.AccessibleCount, 3);
  EXPECT_EQ(NameOf(table.Entries[3]), "PRIVATE       ");
  // An entry with no record in the names file keeps a name of 14 NUL bytes, whereas names that
  // were read are padded with blanks to 14.
  EXPECT_EQ(NameOf(table.Entries[5]), std::string(14, '\0'));
}

// Expiry on the current day already switches the caller from level 20 to 19, one short of what
// conference 2 needs. Conference 3 is lost with only the registered bit and comes back once the
// expired bit is set as well, since both bits together outlast the registration.
TEST(ConferenceTable, AfterExpiryTheExpiredLevelAndBitsApply) {
  testing::MemoryHost memory;
  const UserFields fields{.SecurityLevel = 20,
                          .ExpiryDate = kToday,
                          .ExpiredSecurityLevel = 19,
                          .Registered = {3},
                          .Expired = {}};
  const ConferenceTable table = Build(memory, testing::NamesFile(kFive), fields, 4);
  EXPECT_TRUE(table.RegistrationExpired);
  EXPECT_EQ(table.EffectiveLevel, 19);
  EXPECT_FALSE(table.Entries[2].Access.MayUse());  // level 20 needed
  EXPECT_FALSE(table.Entries[3].Access.MayUse());  // registration gone
  UserFields kept = fields;
  kept.Expired = {3};
  EXPECT_TRUE(Build(memory, testing::NamesFile(kFive), kept, 4).Entries[3].Access.MayUse());
}

// Conference 3 can be reached only through registration, so in these cases keeping it, an
// unexpired registration and the normal level 20 go together. Only a past date in subscription
// mode changes all three, and the level drops to 10.
TEST(ConferenceTable, ACallerWithoutExpiryOrOnABoardWithoutSubscriptionsKeepsHisConferences) {
  struct Case {
    const char* What;
    std::uint16_t ExpiryDate;
    bool Subscription;
    bool KeepsPrivate;  // conference 3, registered, not public
  };
  const Case cases[] = {
      {"no expiry date, subscription mode", 0, true, true},
      {"expired, no subscription mode", kToday - 1, false, true},
      {"no expiry date, no subscription mode", 0, false, true},
      {"expired, subscription mode", kToday - 1, true, false},
  };
  for (const auto& c : cases) {
    testing::MemoryHost memory;
    const UserFields fields{.SecurityLevel = 20,
                            .ExpiryDate = c.ExpiryDate,
                            .ExpiredSecurityLevel = 10,
                            .Registered = {3}};
    const ConferenceTable table =
        Build(memory, testing::NamesFile(kFive), fields, 4, c.Subscription);
    EXPECT_EQ(table.Entries[3].Access.MayUse(), c.KeepsPrivate) << c.What;
    EXPECT_EQ(table.RegistrationExpired, !c.KeepsPrivate) << c.What;
    EXPECT_EQ(table.EffectiveLevel, c.KeepsPrivate ? 20 : 10) << c.What;
  }
}

// The limit is passed separately from the one the table was built with, and the list stops at
// whichever ends first, the limit or the table. Conference 0 is listed even for -1, and 32767 does
// not run past the last entry.
TEST(ConferenceTable, ListsTheAccessibleConferencesUpToTheHighestWithinTheTable) {
  testing::MemoryHost memory;
  const ConferenceTable table = Build(memory, testing::NamesFile(kFive), {.Registered = {3}}, 4);
  EXPECT_EQ(ListedConferences(table, 4), (std::vector<std::int64_t>{0, 1, 2, 3}));
  EXPECT_EQ(ListedConferences(table, 2), (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(ListedConferences(table, -1), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(ListedConferences(table, 32767), (std::vector<std::int64_t>{0, 1, 2, 3}));
  // The count must agree with the length of the list for each limit, including those that are
  // negative or beyond the table.
  for (const std::int16_t highest : {4, 2, -1, 32767, 0}) {
    EXPECT_EQ(ListedConferenceCount(table, highest), ListedConferences(table, highest).size())
        << highest;
  }
}

TEST(ConferenceTable, ConferenceZeroIsAlwaysThere) {
  testing::MemoryHost memory;
  // Barred by its bits, and no conference beyond it.
  const ConferenceTable table = Build(memory, testing::NamesFile(kFive), {.Expired = {0}}, 0);
  // With only the expired bit set, the rule would bar any other conference; number 0 is let in
  // before the rule is asked.
  EXPECT_TRUE(table.Entries[0].Access.MayUse());
  EXPECT_EQ(NameOf(table.Entries[0]), "MAIN          ");
  EXPECT_EQ(table.AccessibleCount, 0);
  // Conference 1 is public, but it lies above the highest conference of 0.
  EXPECT_FALSE(table.Entries[1].Access.MayUse());
  // A user file that counts no conference still has entry 0.
  const ConferenceTable none = Build(memory, testing::NamesFile(kFive), {.ConferenceCount = 0}, 4);
  // The entry for conference 0 is made even for a count of 0, so code may read the first entry
  // without checking the size.
  ASSERT_EQ(none.Entries.size(), 1u);
  EXPECT_TRUE(none.Entries[0].Access.MayUse());
  EXPECT_EQ(none.AccessibleCount, 0);
}

// The record size comes from the file's first two bytes, not from a constant. With 700 instead of
// the 400 used elsewhere, a fixed step would look for conference 3 at 2 + 3 x 400 = 1202 and miss
// its name.
TEST(ConferenceTable, ReadsEachRecordAtItsOffset) {
  testing::MemoryHost memory;
  std::vector<Conference> four = {{"ZERO"}, {"ONE"}, {"TWO"}, {"THREE"}};
  const ConferenceTable table = Build(memory, testing::NamesFile(four, 700), {}, 3);
  EXPECT_EQ(NameOf(table.Entries[3]), "THREE         ");  // its prefix at 2 + 3 x 700 = 2102
  EXPECT_EQ(table.AccessibleCount, 3);
}

TEST(ConferenceTable, KeepsTheMainConferenceFileNamesWithTheirNulBytes) {
  testing::MemoryHost memory;
  const ConferenceTable table =
      Build(memory, testing::NamesFile(kFive, 400, "C:\\PCB\\NEWS", "C:\\PCB\\BLT.LST"), {}, 0);
  // The 11 characters plus 21 NUL bytes fill a field of 32, and the 14 of the bulletin list plus
  // 19 fill one of 33. The padding is part of the value, so comparing with the bare path would
  // fail.
  EXPECT_EQ(table.MainNewsFile, "C:\\PCB\\NEWS" + std::string(21, '\0'));
  EXPECT_EQ(table.MainBulletinList, "C:\\PCB\\BLT.LST" + std::string(19, '\0'));
}

// Each case takes conferences away in a different way: too few records, no file, a record size
// that can't be stepped by, or a highest number that doesn't fit the table. None of them may bar
// conference 0 or change the number of entries.
TEST(ConferenceTable, ConferencesTheBoardDoesNotHaveAreNotAccessible) {
  struct Case {
    const char* What;
    bool HasNamesFile;
    std::int16_t StoredRecordSize;  // written over the names file's record size
    std::int16_t Highest;
    std::uint16_t ConferenceCount;
  };
  const Case cases[] = {
      {"past the end of the names file", true, 400, 10, 40},
      {"no names file", false, 400, 4, 40},
      {"record size 0", true, 0, 4, 40},
      {"negative record size", true, -400, 4, 40},
      {"highest beyond the table", true, 400, 32767, 3},
      {"highest -1", true, 400, -1, 40},
  };
  for (const auto& c : cases) {
    testing::MemoryHost memory;
    std::string names;
    if (c.HasNamesFile) {
      names = testing::NamesFile(kFive, 400);
      // Overwrites only the size in the header; the records themselves stay laid out 400 bytes
      // apart.
      testing::PutI16(names, 0, c.StoredRecordSize);
    }
    const ConferenceTable table =
        Build(memory, names, {.ConferenceCount = c.ConferenceCount}, c.Highest);
    EXPECT_TRUE(table.Entries[0].Access.MayUse()) << c.What;
    ASSERT_EQ(table.Entries.size(), c.ConferenceCount) << c.What;
    // The names file holds records 0 to 4, so from 5 on there is nothing to admit. With a highest
    // of 10, entries 5 to 10 fail for lack of a record and later ones for lying above the limit.
    // The case with three entries skips this loop and checks only that the table isn't overrun.
    for (std::size_t k = 5; k < table.Entries.size(); ++k) {
      EXPECT_FALSE(table.Entries[k].Access.MayUse()) << c.What << " " << k;
    }
    // Here conferences 1 to 4 must be barred too, though most of them are public; the loop above
    // starts at 5, so the count is what shows it.
    if (!c.HasNamesFile || c.StoredRecordSize <= 0 || c.Highest < 1) {
      EXPECT_EQ(table.AccessibleCount, 0) << c.What;
    }
  }
}

}  // namespace
}  // namespace orvanex
