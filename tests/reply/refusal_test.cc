#include "reply/refusal.h"

#include <gtest/gtest.h>

#include "support/board_files.h"
#include "support/faulty_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::Conference;

// A caller of level 20 on a board of conferences 0 to 9, whose user file
// counts 11 conferences and holds a selection of one byte (conferences 0 to 7).
struct Caller {
  testing::TestContext cx;
  testing::TempDir Dir;
  UserDoorFile User;
  host::File Names;
  ConferenceTable Table;

  explicit Caller(std::int16_t highest) {
    testing::WriteFile(Dir / "USERS.SYS", testing::UsersSys({.ConferenceCount = 11,
                                                             .BitFieldSize = 1,
                                                             .SecurityLevel = 20,
                                                             .Registered = {5},
                                                             .Expired = {5, 6}}));
    testing::WriteFile(Dir / "CNAMES.@@@", testing::NamesFile({{"MAIN", true, 0},
                                                               {"OPEN", true, 0},
                                                               {"PRIVATE", false, 0},
                                                               {"LEVEL 20", true, 20},
                                                               {"LEVEL 21", true, 21},
                                                               {"CLUB", false, 0},
                                                               {"LOCKED", true, 0},
                                                               {"LAST BIT", true, 0},
                                                               {"NO BIT", true, 0},
                                                               {"NINE", true, 0}}));
    User = *LoadUserDoorFile(cx, Dir / "USERS.SYS");
    Names = host::OpenForReading(cx, Dir / "CNAMES.@@@");
    HostConfiguration config;
    config.HighestConference = highest;
    Table = BuildConferenceTable(Names, config, User, 0);
  }
};

MessageHeader Request(const std::string& subject, std::int64_t k) {
  return MessageHeader{"ORVANEX", subject, k, 1};
}

// Why the reply scan refuses the request of a control message it takes out,
// in the words the log and the inspect tool give; empty when it acts on it.
std::string ScanRefusal(const MessageHeader& header, const ConferenceTable& table,
                        const UserDoorFile& user) {
  const ControlMessageDecision decision =
      DecideControlMessage(header, ReplyScanMode::Filter, table, user.SelectedBits.size());
  std::string words = RefusalWords(decision.Request, header, table, user);
  // Acted on exactly when there is nothing to say.
  EXPECT_EQ(Applies(decision), words.empty()) << header.Request << " " << header.Conference;
  return words;
}

TEST(Refusal, EachRequestIsDoneOrRefusedWithItsReason) {
  const Caller caller(10);
  const struct {
    std::string Subject;
    std::int64_t Conference;
    std::string Why;  // empty: done
  } cases[] = {
      {"ADD", 0, ""},  // the main conference, whose bit the caller may set too
      {"ADD", 1, ""},
      {"DROP", 3, ""},  // the level required is the caller's
      {"ADD", 4, "not accessible: closed: needs level 21, caller has 20"},
      {"ADD", 2, "not accessible: closed: not public"},
      {"ADD", 5, ""},  // registered, its expired bit kept
      {"DROP", 6,
       "not accessible: barred: the board's lockout (expired bit set without registration)"},
      {"ADD", 7, ""},  // the last bit of the selection
      {"ADD", 8, "outside the selection bit field, which holds conferences 0 to 7"},
      {"ADD", 10, "not accessible: no record in the names file"},
      {"ADD", 11, "not a known conference: the user file holds conferences 0 to 10"},
      {"ADD", -1, "not a known conference: the user file holds conferences 0 to 10"},
      {"HELLO", 1, "no ADD or DROP"},
      {"", 4, "no ADD or DROP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScanRefusal(Request(c.Subject, c.Conference), caller.Table, caller.User), c.Why)
        << c.Subject << " " << c.Conference;
  }
}

TEST(Refusal, AConferenceAboveTheHighestIsNotAccessible) {
  const Caller caller(8);
  EXPECT_EQ(ScanRefusal(Request("ADD", 9), caller.Table, caller.User),
            "not accessible: above the highest conference (line 108)");
  EXPECT_EQ(ScanRefusal(Request("ADD", 8), caller.Table, caller.User),
            "outside the selection bit field, which holds conferences 0 to 7");
  EXPECT_EQ(ConferenceAccessReason(caller.Table, 0), "main conference: always");
  EXPECT_EQ(ConferenceAccessReason(caller.Table, 1), "open: public at level 0");
}

TEST(Refusal, TheAccessRulesRows) {
  const struct {
    AccessFacts Facts;
    const char* Why;
  } cases[] = {
      {{.Expired = true, .Public = true},
       "barred: the board's lockout (expired bit set without "
       "registration)"},
      {{.Registered = true, .Expired = true}, "member: registered, kept after expiry"},
      {{.Registered = true}, "member: registered"},
      {{.Registered = true, .RegistrationExpired = true, .Public = true},
       "registration expired; open: public at level 0"},
      {{.Registered = true, .RegistrationExpired = true},
       "registration expired; closed: not public"},
      {{.Public = true, .RequiredLevel = 10, .EffectiveLevel = 10}, "open: public at level 10"},
      {{.Public = true, .RequiredLevel = 11, .EffectiveLevel = 10},
       "closed: needs level 11, caller has 10"},
      {{.Public = false, .RequiredLevel = 0, .EffectiveLevel = 10}, "closed: not public"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessReason(c.Facts), c.Why);
}

// A names file whose records cannot be read as the table is built tells
// nothing of a conference that needs its record; the ones decided without it
// keep their reason. The reasons come from the table: giving them reads no
// file and says nothing, the failure being the table's builder's to say.
TEST(Refusal, ANamesFileThatCannotBeReadIsTheReasonOnlyWhereItsRecordCounts) {
  const Caller caller(10);
  std::string why;
  testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults("failread:CNAMES.@@@", why),
                             "", [] {});
  host::Diagnostics diagnostics(faulty);
  const host::Context cx{faulty, diagnostics};
  const host::File names = host::OpenForReading(cx, caller.Dir / "CNAMES.@@@");
  HostConfiguration config;
  config.HighestConference = 11;  // one past the user file's conferences
  const ConferenceTable table = BuildConferenceTable(names, config, caller.User, 0);
  ASSERT_FALSE(table.NamesRead.Ok());
  ::testing::internal::CaptureStderr();
  const struct {
    std::int64_t Conference;
    const char* Why;
  } cases[] = {
      {0, "main conference: always"},
      {1, "the conference names file cannot be read"},
      {4, "the conference names file cannot be read"},
      {10, "the conference names file cannot be read"},
      {11, "not in the user file's conferences"},
      {12, "above the highest conference (line 108)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConferenceAccessReason(table, c.Conference), c.Why) << c.Conference;
  }
  EXPECT_EQ(ScanRefusal(Request("ADD", 1), table, caller.User),
            "not accessible: the conference names file cannot be read");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The table keeps each decision with what it went by; outside its entries
// only the decisions that need no record are left.
TEST(Refusal, TheTableKeepsEachDecision) {
  const Caller caller(8);
  const struct {
    std::int64_t Conference;
    ConferenceAccessKind Kind;
    AccessRow Row;  // for ByRule
    bool MayUse;
  } cases[] = {
      {0, ConferenceAccessKind::Main, AccessRow::Barred, true},
      {3, ConferenceAccessKind::ByRule, AccessRow::Open, true},
      {4, ConferenceAccessKind::ByRule, AccessRow::LevelTooLow, false},
      {5, ConferenceAccessKind::ByRule, AccessRow::KeptAfterExpiry, true},
      {6, ConferenceAccessKind::ByRule, AccessRow::Barred, false},
      {8, ConferenceAccessKind::ByRule, AccessRow::Open, true},
      {9, ConferenceAccessKind::AboveHighest, AccessRow::Barred, false},
      {11, ConferenceAccessKind::AboveHighest, AccessRow::Barred, false},
      {-1, ConferenceAccessKind::NotInUserFile, AccessRow::Barred, false},
  };
  for (const auto& c : cases) {
    const ConferenceAccess access = AccessOf(caller.Table, c.Conference);
    EXPECT_EQ(access.Kind, c.Kind) << c.Conference;
    if (c.Kind == ConferenceAccessKind::ByRule) {
      EXPECT_EQ(access.Row, c.Row) << c.Conference;
    }
    EXPECT_EQ(access.MayUse, c.MayUse) << c.Conference;
  }
  EXPECT_EQ(caller.Table.HighestConference, 8);
  EXPECT_EQ(caller.Table.AccessibleCount, 5);  // 1, 3, 5, 7 and 8
}

}  // namespace
}  // namespace orvanex
