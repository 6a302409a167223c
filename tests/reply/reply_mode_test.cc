// Whole-program runs of reply mode.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::Message;
using testing::UserFields;

const std::string kHead =
    "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n"
    "Reading Configuration File ... PCBOARD.DAT ... PCBOARD.SYS ... USERS.SYS ... \r\n"
    "Reading CNAMES.@@@ ... \r\n"
    "Processing WORK\\DEMOBBS.MSG ... \r\n";
using testing::kFarewell;

// A board whose caller may use conferences 0 to 7 but 5, and has 7 selected.
const UserFields kCaller{.UserFlags = 0x40, .Selected = {1, 7}};

// Starts from the standard board and then puts its own PCBOARD.DAT, CNAMES.@@@ and USERS.SYS, so a
// test that wants another version of one of these has to put it after this call. It puts no reply
// file: what is uploaded is up to each test.
void FillReplyBoard(Board& board) {
  testing::FillStandardBoard(board);
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, "7"}, {251, "DEMOBBS"}}));
  std::vector<Conference> conferences(8, Conference{"CONF", true, 0});
  conferences[5].Public = false;
  board.Put("CNAMES.@@@", testing::NamesFile(conferences));
  board.Put("USERS.SYS", testing::UsersSys(kCaller));
}

TEST(ReplyMode, TheReadersReplyFileGainsConference3AndDrops7) {
  Board board;
  FillReplyBoard(board);
  const std::string upload = testing::ReadFile(ORVANEX_TEST_DATA "/reader-reply.MSG");
  // The offsets below rest on this size: 896 bytes are seven 128-byte blocks, the first three for
  // the packet header and the ordinary message, the other four for the control messages. The
  // ASSERT stops the test before the writes by index if the data file is another one.
  ASSERT_EQ(upload.size(), 896u);
  board.Put("WORK/DEMOBBS.MSG", upload);

  const auto run = board.Run({"WORK", "LIST", "/I"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Stdout, kHead + "Writing USERS.SYS\r\n" + kFarewell);

  // The ordinary message stays, numbered 1; both control messages are gone.
  std::string kept = upload.substr(0, 3 * 128);
  // The message's header is the file's second block, at offset 128. Its bytes 125 and 126 hold the
  // message number, low byte first, so number 1 is stored as 1, 0.
  kept[128 + 125] = 1;
  kept[128 + 126] = 0;
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), kept);
  EXPECT_EQ(board.Get("ORVANEX.TXT"), "Added Conference 3 \r\nDropped Conference 7 \r\n");
  // The shortened reply stands under the upload's name, and no temporary file is left beside it.
  EXPECT_EQ(testing::ListFolder(board.Node("WORK")), std::vector<std::string>{"DEMOBBS.MSG"});

  // Only the user block's two flags and the selection changed.
  std::string expected = testing::UsersSys(kCaller);
  expected[39] = 1;
  // 0x40 is the flag byte kCaller started with. The program sets bit 0 and has to keep the rest,
  // which gives 0x41.
  expected[142] = 0x41;
  // The byte was 0x82 before the run, bits 1 and 7. Adding 3 sets 0x08 and dropping 7 clears 0x80.
  expected[testing::SelectedBitsOffset(kCaller)] = 0x0A;  // conferences 1 and 3
  EXPECT_EQ(board.Get("USERS.SYS"), expected);
}

TEST(ReplyMode, WithoutControlMessagesNothingIsTouched) {
  Board board;
  FillReplyBoard(board);
  // With nothing to take out, the reply is not even renumbered: it must come back byte for byte.
  const std::string upload = testing::ReplyFile({Message{.To = "All"}, Message{.To = "Sysop"}});
  board.Put("WORK/DEMOBBS.MSG", upload);
  const auto run = board.Run({"/i", "WORK", "LIST"});
  EXPECT_EQ(run.Stdout, kHead + kFarewell);
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), upload);
  EXPECT_EQ(board.Get("USERS.SYS"), testing::UsersSys(kCaller));
  EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT")));
  EXPECT_EQ(testing::ListFolder(board.Node("WORK")), std::vector<std::string>{"DEMOBBS.MSG"});
}

// A refused request differs from a granted one only in the selection and the report. The message
// leaves the reply, USERS.SYS is written and both flags are set, but conferences 1 and 7 stay
// selected and the report has no line.
TEST(ReplyMode, ARequestTheCallerMayNotMakeIsStillRemoved) {
  Board board;
  FillReplyBoard(board);
  const Message closed{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "5"};
  board.Put("WORK/DEMOBBS.MSG", testing::ReplyFile({closed}));
  const auto run = board.Run({"WORK/I", "LIST"});
  EXPECT_EQ(run.Stdout, kHead + "Writing USERS.SYS\r\n" + kFarewell);
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), testing::ReplyFile({}));
  EXPECT_EQ(board.Get("ORVANEX.TXT"), "");
  std::string expected = testing::UsersSys(kCaller);
  expected[39] = 1;
  expected[142] = 0x41;
  EXPECT_EQ(board.Get("USERS.SYS"), expected);
}

TEST(ReplyMode, AMissingReplyFileIsCreatedEmptyAndSaidSo) {
  Board board;
  FillReplyBoard(board);
  const auto run = board.Run({"WORK", "LIST", "/I"});
  EXPECT_EQ(run.Stdout, kHead + kFarewell);
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), "");
  const std::string line =
      "orvanex: cannot open WORK\\DEMOBBS.MSG (" + board.Node("WORK/DEMOBBS.MSG") + "): ";
  // Only the start is compared, because the reason that follows the colon is not fixed here. The
  // next check wants the first line break to be the last character, so exactly one line was
  // written.
  EXPECT_EQ(run.Stderr.substr(0, line.size()), line) << run.Stderr;
  EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << run.Stderr;
}

TEST(ReplyMode, APacketNamePaddedWithBlanksFindsTheUpload) {
  Board board;
  FillReplyBoard(board);
  // Replaces the file FillReplyBoard put, now with a blank after the packet name. The console
  // shows that blank, while the file read and rewritten is DEMOBBS.MSG. The folder listing at the
  // end shows that no second file with the blank in its name was made.
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"}, {108, "7"}, {251, "DEMOBBS "}}));
  board.Put("WORK/DEMOBBS.MSG",
            testing::ReplyFile({Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}}));
  const auto run = board.Run({"WORK", "LIST", "/I"});
  EXPECT_NE(run.Stdout.find("Processing WORK\\DEMOBBS .MSG ... \r\nWriting USERS.SYS\r\n"),
            std::string::npos)
      << run.Stdout;
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), testing::ReplyFile({}));
  EXPECT_EQ(board.Get("ORVANEX.TXT"), "Added Conference 3 \r\n");
  EXPECT_EQ(testing::ListFolder(board.Node("WORK")), std::vector<std::string>{"DEMOBBS.MSG"});
}

TEST(ReplyMode, DamagedUploadsEndWithTheFarewell) {
  const std::string upload = testing::ReplyFile({Message{.To = "All"}});
  // In order: an empty file, one byte short of a block, a block and one byte, a packet header
  // followed by a block of 0xff whose block count is no number, and a whole message with 40 stray
  // bytes behind it. None holds a control message, so the upload and USERS.SYS must both come back
  // unchanged.
  const std::string cases[] = {"", std::string(127, 'x'), std::string(129, '\0'),
                               upload.substr(0, 128) + std::string(128, '\xff'),
                               upload + std::string(40, 'q')};
  for (const auto& bytes : cases) {
    Board board;
    FillReplyBoard(board);
    board.Put("WORK/DEMOBBS.MSG", bytes);
    const auto run = board.Run({"WORK", "LIST", "/I"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Stdout, kHead + kFarewell) << bytes.size();
    EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), bytes);
    EXPECT_EQ(board.Get("USERS.SYS"), testing::UsersSys(kCaller));
  }
}

// The board keeps using USERS.SYS on other nodes. Between reading it and
// writing it back, another process changes every byte outside the two
// regions reply mode writes; afterwards those bytes are still what the other
// process wrote.
TEST(ReplyMode, WritesOnlyItsTwoRegionsOfASharedUserFile) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillReplyBoard(board);
  // With a record of 400 bytes the first written region, bytes 0 to 257, ends inside the record,
  // and the trailer puts bytes behind the selection. So both regions are followed by bytes the
  // program has to leave alone.
  const UserFields caller{.RecordSize = 400, .UserFlags = 0x40, .Selected = {1, 7}, .Trailer = 300};
  board.Put("USERS.SYS", testing::UsersSys(caller));
  board.Put("WORK/DEMOBBS.MSG",
            testing::ReplyFile({Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}}));

  // USERS.SYS is opened to read it and to write it back: the program waits
  // before the second.
  bool sawPause = false;
  // The run below holds up this thread until the program has ended, so the other process has to be
  // played by a second thread, started first.
  std::thread other([&] {
    const std::string marker = board.Node("USERS.SYS.pause");
    // At most 1000 waits of 10 milliseconds, about ten seconds, so a program that does not pause
    // cannot keep this thread waiting for good.
    for (int wait = 0; wait < 1000 && !testing::FileExists(marker); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sawPause = testing::FileExists(marker);
    std::string bytes = board.Get("USERS.SYS");
    const std::size_t selected = testing::SelectedBitsOffset(caller);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool written = i < 258 || (i >= selected && i < selected + caller.BitFieldSize);
      if (!written) bytes[i] = static_cast<char>(0x5A);
    }
    // Kept for the comparison after the run, when USERS.SYS itself also holds the program's
    // changes.
    testing::WriteFile(board.Node("USERS.SYS.new"), bytes);
    // Changed in place, as another node would: same file, new bytes.
    std::fstream file(board.Node("USERS.SYS"), std::ios::in | std::ios::out | std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // The program waits for the marker to go, so this comes last: the close before it has flushed
    // the new bytes to the file.
    std::filesystem::remove(marker);
  });
  const auto run = board.Run({"WORK", "LIST", "/I"}, {{"ORVANEX_FAULTS", "pause:USERS.SYS:2"}});
  // The join comes before sawPause is read, since the thread writes it without a lock, and before
  // the ASSERT, since leaving the test with the thread still joinable would end the process.
  other.join();
  // Without the pause the other process changed nothing in time, and the test
  // would prove nothing.
  ASSERT_TRUE(sawPause) << "the program never paused before writing USERS.SYS back";
  EXPECT_EQ(run.Stdout, kHead + "Writing USERS.SYS\r\n" + kFarewell);

  std::string expected = board.Get("USERS.SYS.new");  // the other process's bytes ...
  const std::string original = testing::UsersSys(caller);
  std::copy(original.begin(), original.begin() + 258, expected.begin());  // ... and the program's
  expected[39] = 1;
  expected[142] = 0x41;
  expected[testing::SelectedBitsOffset(caller)] = static_cast<char>(0x8A);  // 1, 3 and 7
  EXPECT_TRUE(board.Get("USERS.SYS") == expected);
  EXPECT_EQ(board.Get("USERS.SYS").size(), original.size());
}

// A USERS.SYS whose header does not fit the file is read as well as it can
// be, but never written: the requests stay in the upload, the previous
// caller's report goes, and the line says why.
TEST(ReplyMode, AUserFileThatDoesNotFitItsHeaderIsNotWritten) {
  struct Case {
    UserFields Fields;
    std::size_t Cut;  // the file's length, 0 for all of it
    std::string Words;
  };
  // Several rows sit one below a limit: a record of 217 against 218, 432 bytes against a selection
  // ending at 433, and 257 against 258, where two reasons are given, joined by a semicolon. The
  // 328-byte file cannot hold a whole record of 400, yet only its selection is complained of,
  // because no more than the first 258 bytes have to be there.
  const Case cases[] = {
      {UserFields{.RecordSize = 100, .Selected = {1}}, 0, "its record size 100 is below 218"},
      {UserFields{.RecordSize = 217, .Selected = {1}}, 0, "its record size 217 is below 218"},
      {UserFields{.RecordSize = 400, .Selected = {1}}, 328,
       "its selection ends at byte 615, past the end of the 328-byte file"},
      {UserFields{.Selected = {1}}, 432,
       "its selection ends at byte 433, past the end of the 432-byte file"},
      {UserFields{.BitFieldSize = 0}, 0, "its bit field size is 0"},
      {UserFields{.Selected = {1}}, 257,
       "the file holds 257 bytes, fewer than the 258 of its header and the caller's record; "
       "its selection ends at byte 433, past the end of the 257-byte file"},
      // Exactly the header and the caller's record: the record is whole, and
      // only the selection is missing.
      {UserFields{.Selected = {1}}, 258,
       "its selection ends at byte 433, past the end of the 258-byte file"},
  };
  for (const auto& c : cases) {
    Board board;
    FillReplyBoard(board);
    std::string users = testing::UsersSys(c.Fields);
    if (c.Cut != 0) users.resize(c.Cut);
    board.Put("USERS.SYS", users);
    board.Put("ORVANEX.TXT", "the previous caller's report\r\n");
    const std::string upload = testing::ReplyFile(
        {Message{.To = "All"}, Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}});
    board.Put("WORK/DEMOBBS.MSG", upload);
    const auto run = board.Run({"WORK", "LIST", "/I"});
    // The console announces the writing although it is then refused; only the error output tells
    // the two apart.
    EXPECT_EQ(run.Stdout, kHead + "Writing USERS.SYS\r\n" + kFarewell) << c.Words;
    EXPECT_TRUE(board.Get("USERS.SYS") == users) << c.Words;
    EXPECT_TRUE(board.Get("WORK/DEMOBBS.MSG") == upload) << c.Words;
    EXPECT_EQ(testing::ListFolder(board.Node("WORK")), std::vector<std::string>{"DEMOBBS.MSG"});
    EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT"))) << c.Words;
    EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.$$$"))) << c.Words;
    const std::string line = "orvanex: cannot write USERS.SYS (" + board.Node("USERS.SYS") +
                             "): does not fit its header: " + c.Words + testing::kErrorLineEnd;
    EXPECT_NE(run.Stderr.find(line), std::string::npos) << run.Stderr;
  }
}

TEST(ReplyMode, AUserFileThatFitsExactlyIsWritten) {
  // The selection ends at the file's last byte; the record is exactly 218.
  Board board;
  FillReplyBoard(board);
  // Without a trailer the file is 433 bytes long, one more than the 432 bytes refused in the test
  // above.
  const UserFields fields{.Selected = {1}, .Trailer = 0};
  board.Put("USERS.SYS", testing::UsersSys(fields));
  board.Put("WORK/DEMOBBS.MSG",
            testing::ReplyFile({Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}}));
  const auto run = board.Run({"WORK", "LIST", "/I"});
  EXPECT_EQ(run.Stderr, "");
  EXPECT_EQ(board.Get("USERS.SYS")[testing::SelectedBitsOffset(fields)], '\x0A');
  EXPECT_EQ(board.Get("WORK/DEMOBBS.MSG"), testing::ReplyFile({}));
}

// Without the conference names file no request can be judged: the reply keeps
// them all, and nothing is written.
TEST(ReplyMode, WithoutTheConferenceNamesFileTheRequestsStayInTheReply) {
  for (const testing::NamesFileProblem& c : testing::NamesFileProblems()) {
    for (const bool uploaded : {true, false}) {
      Board board;
      FillReplyBoard(board);
      testing::PutNamesFileProblem(board, c, {{108, "7"}, {251, "DEMOBBS"}});
      board.Put("ORVANEX.TXT", "the previous caller's report\r\n");
      const std::string upload = testing::ReplyFile(
          {Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "3"}, Message{.To = "All"}});
      // The folder has to exist in the round without an upload too, for ListFolder to read it.
      std::filesystem::create_directories(board.Node("WORK"));
      if (uploaded) board.Put("WORK/DEMOBBS.MSG", upload);
      const std::string users = board.Get("USERS.SYS");
      const auto run = board.Run({"WORK", "LIST", "/I"});
      // Built for each case, because the name shown for the names file varies, and because the
      // packet name is empty when LinesRead is false: the console then shows "WORK\.MSG".
      const std::string head =
          "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0\r\n"
          "Reading Configuration File ... PCBOARD.DAT ... PCBOARD.SYS ... USERS.SYS ... \r\n"
          "Reading " +
          c.Shown +
          " ... \r\n"
          "Processing WORK\\" +
          (c.LinesRead ? "DEMOBBS" : "") + ".MSG ... \r\n";
      EXPECT_EQ(run.Stdout, head + kFarewell) << c.What;
      EXPECT_TRUE(board.Get("USERS.SYS") == users) << c.What;
      if (uploaded) {
        EXPECT_TRUE(board.Get("WORK/DEMOBBS.MSG") == upload) << c.What;
      }
      // No reply file is made where there was none.
      EXPECT_EQ(testing::ListFolder(board.Node("WORK")),
                uploaded ? std::vector<std::string>{"DEMOBBS.MSG"} : std::vector<std::string>{})
          << c.What;
      EXPECT_FALSE(testing::FileExists(board.Node("ORVANEX.TXT"))) << c.What;
      const std::string line = "orvanex: without the conference names file " + c.Said +
                               ", the control messages are left in the reply" +
                               testing::kErrorLineEnd;
      EXPECT_NE(run.Stderr.find(line), std::string::npos) << c.What << ": " << run.Stderr;
    }
  }
}

}  // namespace
}  // namespace orvanex
