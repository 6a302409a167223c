// The node's files read as the door reads them, in its order, into one
// struct that the run and the inspect tool both say in their own words.

#include "user/node_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/board_files.h"
#include "support/faulty_host.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::TempDir;

// A node of conferences 0 to 3, its caller of level 20 registered in 3.
void FillNode(const TempDir& dir) {
  // The names file is given without its extension, as "CNAMES", and the fixture writes it as
  // CNAMES.@@@ below. The "3" is what the first test expects back as Config.HighestConference.
  testing::WriteFile(dir / "PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, "3"}}));
  testing::WriteFile(dir / "PCBOARD.SYS", testing::PcboardSys({}));
  // Six conferences here against a highest of 3 in PCBOARD.DAT: the two counts differ on purpose,
  // so the table test can tell which file sets the table's size and which its highest conference.
  testing::WriteFile(dir / "USERS.SYS",
                     testing::UsersSys({.ConferenceCount = 6, .Registered = {3}}));
  testing::WriteFile(
      dir / "CNAMES.@@@",
      testing::NamesFile(
          {{"MAIN", true, 0}, {"OPEN", true, 0}, {"LEVEL 30", true, 30}, {"CLUB", false, 0}}));
}

TEST(NodeFiles, ReadsTheFilesInTheDoorsOrderAndStopsWhereTheDoorDoes) {
  const struct {
    const char* What;
    const char* Faults;  // for the faulty host; "" none
    std::function<void(const TempDir&)> Change;
    bool HostOpened, DoorRead, UserOpened, UserRead, NamesRead;
  } cases[] = {
      {"the whole node", "", nullptr, true, true, true, true, true},
      {"no PCBOARD.DAT: read as empty", "",
       [](const TempDir& dir) { std::filesystem::remove(dir / "PCBOARD.DAT"); }, false, true, true,
       true, true},
      {"no PCBOARD.SYS: the rest is not read", "",
       [](const TempDir& dir) { std::filesystem::remove(dir / "PCBOARD.SYS"); }, true, false, false,
       false, false},
      {"no USERS.SYS: the names file is not read", "",
       [](const TempDir& dir) { std::filesystem::remove(dir / "USERS.SYS"); }, true, true, false,
       false, false},
      {"USERS.SYS cannot be read", "failread:USERS.SYS", nullptr, true, true, true, false, false},
  };
  // Each case gets its own folder and host, so a removed file or an injected fault cannot leak
  // into the next one.
  for (const auto& c : cases) {
    TempDir dir;
    FillNode(dir);
    if (c.Change) c.Change(dir);
    std::string why;
    testing::FaultyHost faulty(host::SystemHost(), *testing::ParseFaults(c.Faults, why), "", [] {});
    host::Diagnostics diagnostics(faulty);
    const host::Context cx{faulty, diagnostics};
    NodeFiles node;
    ::testing::internal::CaptureStderr();
    // The bare name USERS.SYS is looked up in the case's own folder. The step callback does
    // nothing, so whatever lands in `printed` would come from the reading itself, which must stay
    // silent.
    const std::string printed = testing::CaptureConsole(cx, dir.Path(), [&] {
      node = ReadNodeFiles(cx, "USERS.SYS", [](NodeStep, const NodeFiles&) {});
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.What;
    EXPECT_EQ(printed, "") << c.What;

    EXPECT_EQ(node.HostFile.Opened, c.HostOpened) << c.What;
    EXPECT_EQ(node.Config.HighestConference, c.HostOpened ? 3 : 0) << c.What;
    EXPECT_EQ(WasRead(node.DoorFile), c.DoorRead) << c.What;
    EXPECT_EQ(node.UserFile.Opened, c.UserOpened) << c.What;
    EXPECT_EQ(WasRead(node.UserFile), c.UserRead) << c.What;
    // Read turns false just for a file that opened and then failed. A file that was not opened
    // leaves it a success, so a caller has to look at Opened as well.
    EXPECT_EQ(!node.UserFile.Read, c.UserOpened && !c.UserRead) << c.What;
    EXPECT_EQ(node.NamesRead, c.NamesRead) << c.What;
    // Each file read is closed; only the names file stays open.
    EXPECT_FALSE(node.HostFile.File.IsOpen()) << c.What;
    EXPECT_FALSE(node.DoorFile.File.IsOpen()) << c.What;
    EXPECT_FALSE(node.UserFile.File.IsOpen()) << c.What;
    // NamesRead tells that the step was reached, not that a file was found: without PCBOARD.DAT it
    // is true while Names stays closed.
    EXPECT_EQ(node.Names.IsOpen(), c.NamesRead && c.HostOpened) << c.What;
  }
}

TEST(NodeFiles, TheTableIsDecidedFromTheFilesRead) {
  const orvanex::testing::TestContext cx;
  TempDir dir;
  FillNode(dir);
  NodeFiles node;
  testing::CaptureConsole(cx, dir.Path(), [&] {
    node = ReadNodeFiles(cx, "USERS.SYS", [](NodeStep, const NodeFiles&) {});
  });
  ASSERT_TRUE(node.NamesRead);
  ASSERT_EQ(node.Table.Entries.size(), 6u);
  EXPECT_EQ(node.Table.HighestConference, 3);
  // MAIN and OPEN ask for level 0. LEVEL 30 is above the caller's 20, CLUB is open through the
  // registration in 3, and 4 and 5 lie past the highest conference.
  const bool mayUse[] = {true, true, false, true, false, false};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(node.Table.Entries[k].Access.MayUse(), mayUse[k]) << k;
  EXPECT_EQ(node.Table.EffectiveLevel, 20);
}

}  // namespace
}  // namespace orvanex
