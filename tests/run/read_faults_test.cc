// Reads that fail under whole-program runs (the test build fails a read, a
// size or a file-time call of a named file from its n-th call on): each is
// said once on standard error and in the log, and the run goes on as the
// ruling for that file says, never taking the bytes it could not read for
// data.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/temp_files.h"
#include "support/test_context.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::Conference;
using testing::Message;
using testing::UserFields;

const std::string kEnd = testing::kErrorLineEnd;
#ifdef _WIN32
constexpr int kReadFault = 30;    // ERROR_READ_FAULT, what the test build's failed reads give
constexpr int kCreateFault = 29;  // ERROR_WRITE_FAULT, what its failed creates give
constexpr const char* kLogLineEnd = "\r\n";
#else
constexpr int kReadFault = EIO;
constexpr int kCreateFault = EIO;
constexpr const char* kLogLineEnd = "\n";
#endif

const UserFields kCaller{.Selected = {1}};
const std::string kUpload =
    testing::ReplyFile({Message{.To = "All", .TextBlocks = 40},
                        Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"},
                        Message{.To = "Sysop", .TextBlocks = 3000}});
const std::string kOldControl = testing::CrLf(
    {"MY BBS", "", "", "SYSOP", "0,12345", "12-24-26,21:00:00", "", "", "", "0", "0"});
const std::string kOldReport = "the previous caller's report\r\n";

// A 30-byte record of the bulletin list.
std::string BulletinRecord(const std::string& path) {
  return path + std::string(30 - path.size(), '\0');
}

// Every input both modes read, and every copy packet mode makes: the caller
// may use conferences 0 to 3; the upload adds 2.
void FillBoard(Board& board) {
  std::filesystem::remove_all(board.Node(""));
  std::filesystem::create_directories(board.Node("WORK"));
  testing::FillStandardBoard(board, "CDWNGB");
  board.SetConfig("Springfield, IL", "217-555-0100", "CDWNGB", "FY");
  board.Put("PCBOARD.DAT", testing::PcboardDat({{31, "CNAMES"},
                                                {36, "GEN\\WELCOME"},
                                                {47, "GEN\\GOODBYE"},
                                                {108, "3"},
                                                {251, "MYBBS"}}));
  board.Put("CNAMES.@@@",
            testing::NamesFile(std::vector<Conference>(4, Conference{"CONF", true, 0}), 400,
                               "GEN\\NEWS", "GEN\\BLTLIST"));
  board.Put("USERS.SYS", testing::UsersSys(kCaller));
  board.Put("ORVANEX.TXT", kOldReport);
  board.Put("WORK/MYBBS.MSG", kUpload);
  board.Put("WORK/CONTROL.DAT", kOldControl);
  board.Put("WORK/NEWFILES.DAT", "new files\r\n");
  board.Put("GEN/WELCOME", std::string(200000, 'w'));
  board.Put("GEN/NEWS", "news");
  board.Put("GEN/GOODBYE", "goodbye");
  board.Put("GEN/BLTLIST", BulletinRecord("GEN\\BLT1") + BulletinRecord("GEN\\BLT2"));
  board.Put("GEN/BLT1", "bulletin one");
  board.Put("GEN/BLT2", "bulletin two");
}

// What a run leaves of the files it may write; a missing file is "(none)".
using Files = std::map<std::string, std::string>;

Files Outputs(const Board& board) {
  Files files;
  for (const char* name :
       {"WORK/CONTROL.DAT", "WORK/CONTROL.$$$", "WORK/FILES.LST", "WORK/DOOR.ID", "WORK/WELCOME",
        "WORK/NEWS", "WORK/GOODBYE", "WORK/BLT-0.1", "WORK/BLT-0.2", "WORK/MYBBS.MSG",
        "WORK/MYBBS.!!!", "USERS.SYS", "ORVANEX.TXT", "ORVANEX.$$$"}) {
    files[name] = testing::FileExists(board.Node(name)) ? board.Get(name) : "(none)";
  }
  return files;
}

// The names of the files that differ, with their sizes: the files are too
// large to show.
std::string Differences(const Files& got, const Files& expected) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    const std::string& other = got.at(name);
    if (other != bytes) {
      text += " " + name + " (" + std::to_string(other.size()) + " bytes, expected " +
              std::to_string(bytes.size()) + ")";
    }
  }
  return text;
}

struct Outcome {
  testing::RunResult Run;
  Files Left;
  std::vector<std::string> Log;  // the log's texts, without the time and folder
};

std::vector<std::string> LogTexts(const Board& board) {
  std::string folder = board.Node("");
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const std::string log = testing::ReadFile(board.Node("orvanex.log"));
  const std::string end = kLogLineEnd;
  std::vector<std::string> texts;
  std::size_t start = 0;
  for (std::size_t at; (at = log.find(end, start)) != std::string::npos; start = at + end.size()) {
    const std::string line = log.substr(start, at - start);  // "DATE TIME FOLDER TEXT"
    EXPECT_EQ(line.compare(20, folder.size() + 1, folder + " "), 0) << line;
    texts.push_back(line.substr(std::min(line.size(), 21 + folder.size())));
  }
  return texts;
}

Outcome RunOn(const Board& board, bool reply, const std::string& faults = "") {
  std::vector<std::string> args = {"WORK", "WORK\\FILES.LST"};
  if (reply) args.push_back("/I");
  std::vector<std::pair<std::string, std::string>> environment = {{"ORVANEX_LOG", "orvanex.log"}};
  if (!faults.empty()) environment.emplace_back("ORVANEX_FAULTS", faults);
  Outcome outcome;
  outcome.Run = board.Run(args, environment);
  outcome.Left = Outputs(board);
  outcome.Log = LogTexts(board);
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(kEnd, start)) != std::string::npos;
       start = at + kEnd.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string CannotRead(const host::Context& cx, const std::string& dosName,
                       const std::string& hostPath) {
  return "orvanex: cannot read " + dosName + " (" + hostPath +
         "): " + host::ErrorText(cx, kReadFault);
}

// A file the test build could not open or create.
std::string CannotOpen(const host::Context& cx, const std::string& dosName,
                       const std::string& hostPath) {
  return "orvanex: cannot open " + dosName + " (" + hostPath +
         "): " + host::ErrorText(cx, kCreateFault);
}

// A stopped run's summary, as for a file that is there but cannot be read.
std::string AsUnreadable(std::string summary) {
  const std::string missing = " not found";
  if (summary.size() >= missing.size() &&
      summary.compare(summary.size() - missing.size(), missing.size(), missing) == 0) {
    summary.replace(summary.size() - missing.size(), missing.size(), " cannot be read");
  }
  return summary;
}

TEST(ReadFaults, TheBoardOfTheseTestsIsHealthy) {
  Board board(ORVANEX_FAULTY_BINARY);
  for (const bool reply : {false, true}) {
    FillBoard(board);
    const Outcome healthy = RunOn(board, reply);
    EXPECT_EQ(healthy.Run.Stderr, "") << reply;
    if (reply) {
      EXPECT_TRUE(healthy.Left.at("WORK/MYBBS.MSG") != kUpload);
    } else {
      EXPECT_NE(healthy.Left.at("WORK/CONTROL.DAT"), kOldControl);
      EXPECT_EQ(healthy.Left.at("WORK/FILES.LST"),
                testing::CrLf({"WORK\\DOOR.ID", "WORK\\WELCOME", "WORK\\NEWS", "WORK\\GOODBYE",
                               "WORK\\NEWFILES.DAT", "WORK\\BLT-0.1", "WORK\\BLT-0.2"}));
    }
  }
}

// Files the ruling treats as missing, or not there to copy: the run with the
// failing read goes exactly as the run on a board without the file (the
// reference), says the cannot-read line where that run says the file is not
// there (or first, when it says nothing of it), and logs the same.
struct AsWithoutCase {
  const char* Fault;
  bool Reply;
  std::string DosName;                    // named in the cannot-read line
  std::string HostFile;                   // its host file, in the node folder
  std::function<void(Board&)> Reference;  // makes the board the ruling compares with
  std::string Replaces;                   // the reference's line the cannot-read line replaces
  bool Opens = false;                     // the file's open fails: "cannot open", not "read"
};

void Remove(Board& board, const std::string& name) { std::filesystem::remove(board.Node(name)); }

TEST(ReadFaults, AFailedReadGoesAsWithoutTheFile) {
  const orvanex::testing::TestContext cx;
  const auto without = [](const std::string& name) {
    return [name](Board& board) { Remove(board, name); };
  };
  const auto opening = [](const std::string& name) {
    return "orvanex: cannot open " + name + " (";
  };
  const std::vector<AsWithoutCase> cases = {
      // The program's configuration file: the run ends at once, as without it.
      {"failread:orvanex.CFG", false, "", "", nullptr, "orvanex: configuration file not found"},
      {"failread:orvanex.CFG", true, "", "", nullptr, "orvanex: configuration file not found"},
      // PCBOARD.DAT: the run goes on with no setting at all.
      {"failread:PCBOARD.DAT", false, "PCBOARD.DAT", "PCBOARD.DAT", without("PCBOARD.DAT"),
       opening("PCBOARD.DAT")},
      {"failread:PCBOARD.DAT", true, "PCBOARD.DAT", "PCBOARD.DAT", without("PCBOARD.DAT"),
       opening("PCBOARD.DAT")},
      // PCBOARD.SYS and USERS.SYS: the run ends, and nothing is written.
      {"failread:PCBOARD.SYS", false, "PCBOARD.SYS", "PCBOARD.SYS", without("PCBOARD.SYS"),
       opening("PCBOARD.SYS")},
      {"failread:PCBOARD.SYS", true, "PCBOARD.SYS", "PCBOARD.SYS", without("PCBOARD.SYS"),
       opening("PCBOARD.SYS")},
      {"failsize:PCBOARD.SYS", false, "PCBOARD.SYS", "PCBOARD.SYS", without("PCBOARD.SYS"),
       opening("PCBOARD.SYS")},
      {"failread:USERS.SYS", false, "USERS.SYS", "USERS.SYS", without("USERS.SYS"),
       opening("USERS.SYS")},
      // The caller's selection, the last of the three bit fields read.
      {"failread:USERS.SYS:4", true, "USERS.SYS", "USERS.SYS", without("USERS.SYS"),
       opening("USERS.SYS")},
      {"failsize:USERS.SYS", true, "USERS.SYS", "USERS.SYS", without("USERS.SYS"),
       opening("USERS.SYS")},
      // The conference names file: packet mode as without option C (and
      // without its news file and bulletin list), reply mode changes nothing.
      {"failread:CNAMES.@@@", false, "CNAMES.@@@", "CNAMES.@@@", without("CNAMES.@@@"),
       opening("CNAMES.@@@")},
      {"failread:CNAMES.@@@:5", false, "CNAMES.@@@", "CNAMES.@@@", without("CNAMES.@@@"),
       opening("CNAMES.@@@")},
      {"failsize:CNAMES.@@@", false, "CNAMES.@@@", "CNAMES.@@@", without("CNAMES.@@@"),
       opening("CNAMES.@@@")},
      {"failread:CNAMES.@@@:5", true, "CNAMES.@@@", "CNAMES.@@@", without("CNAMES.@@@"),
       opening("CNAMES.@@@")},
      // A copy's source, or its time: that copy is not made nor listed.
      {"failread:WELCOME", false, "GEN\\WELCOME", "GEN/WELCOME", without("GEN/WELCOME"),
       opening("GEN\\WELCOME")},
      {"failread:WELCOME:3", false, "GEN\\WELCOME", "GEN/WELCOME", without("GEN/WELCOME"),
       opening("GEN\\WELCOME")},
      {"failtime:WELCOME", false, "GEN\\WELCOME", "GEN/WELCOME", without("GEN/WELCOME"),
       opening("GEN\\WELCOME")},
      {"failtime:NEWS", false, "GEN\\NEWS", "GEN/NEWS", without("GEN/NEWS"), opening("GEN\\NEWS")},
      {"failread:BLT1", false, "GEN\\BLT1", "GEN/BLT1", without("GEN/BLT1"), opening("GEN\\BLT1")},
      {"failtime:BLT2", false, "GEN\\BLT2", "GEN/BLT2", without("GEN/BLT2"), opening("GEN\\BLT2")},
      // The bulletin list: no bulletin is copied, as from an empty list.
      {"failread:BLTLIST", false, "GEN\\BLTLIST", "GEN/BLTLIST",
       [](Board& board) { board.Put("GEN/BLTLIST", ""); }, ""},
      {"failread:BLTLIST:2", false, "GEN\\BLTLIST", "GEN/BLTLIST",
       [](Board& board) { board.Put("GEN/BLTLIST", ""); }, ""},
      {"failsize:BLTLIST", false, "GEN\\BLTLIST", "GEN/BLTLIST",
       [](Board& board) { board.Put("GEN/BLTLIST", ""); }, ""},
      // Its open, for reading and writing (a missing list is created), fails.
      {"failcreate:BLTLIST", false, "GEN\\BLTLIST", "GEN/BLTLIST",
       [](Board& board) { board.Put("GEN/BLTLIST", ""); }, "", true},
  };
  Board board(ORVANEX_FAULTY_BINARY);
  for (const AsWithoutCase& c : cases) {
    const std::string what = std::string(c.Fault) + (c.Reply ? " reply" : " packet");
    FillBoard(board);
    if (c.Reference) {
      c.Reference(board);
    } else {
      std::filesystem::remove(board.Bin("orvanex.CFG"));
    }
    const Outcome reference = RunOn(board, c.Reply);
    FillBoard(board);
    const Files before = Outputs(board);
    const Outcome faulted = RunOn(board, c.Reply, c.Fault);

    EXPECT_EQ(faulted.Run.ExitCode, 0) << what;
    EXPECT_EQ(faulted.Run.Stdout, reference.Run.Stdout) << what;
    // The file the reference run went without stays as it was.
    Files expected = reference.Left;
    if (expected.count(c.HostFile) != 0) expected[c.HostFile] = before.at(c.HostFile);
    EXPECT_EQ(Differences(faulted.Left, expected), "") << what;

    const std::string line =
        c.DosName.empty() ? CannotRead(cx, board.Bin("orvanex.CFG"), board.Bin("orvanex.CFG"))
        : c.Opens         ? CannotOpen(cx, c.DosName, board.Node(c.HostFile))
                          : CannotRead(cx, c.DosName, board.Node(c.HostFile));
    std::vector<std::string> said = Lines(reference.Run.Stderr);
    bool replaced = false;
    for (std::string& text : said) {
      if (!replaced && !c.Replaces.empty() && text.rfind(c.Replaces, 0) == 0) {
        text = line;
        replaced = true;
      }
    }
    EXPECT_EQ(replaced, !c.Replaces.empty()) << what << ": " << reference.Run.Stderr;
    if (!replaced) said.insert(said.begin(), line);
    EXPECT_EQ(Lines(faulted.Run.Stderr), said) << what;

    // The log holds what standard error said, then the summary.
    ASSERT_FALSE(faulted.Log.empty()) << what;
    ASSERT_FALSE(reference.Log.empty()) << what;
    said.push_back(AsUnreadable(reference.Log.back()));
    EXPECT_EQ(faulted.Log, said) << what;
  }
}

// The reply file, its size, any block of it, or the re-read of the blocks
// before the first control message: the upload stays as uploaded, USERS.SYS
// and the report are not written.
TEST(ReadFaults, AReplyThatCannotBeReadIsLeftAsUploaded) {
  const orvanex::testing::TestContext cx;
  // The first control message lies beyond the first piece read, so the
  // blocks before it are read again when it is met.
  const std::string late =
      testing::ReplyFile({Message{.To = "All", .TextBlocks = 3000},
                          Message{.To = "ORVANEX", .Subject = "ADD", .MsgNumber = "2"}});
  const struct {
    const char* Fault;
    std::string Upload;
    bool MetRequests;  // the scan had met a control message when the read failed
  } cases[] = {
      {"failsize:MYBBS.MSG", kUpload, false},
      {"failread:MYBBS.MSG", kUpload, false},
      {"failread:MYBBS.MSG:2", kUpload, true},  // the piece after the control message
      {"failread:MYBBS.MSG:3", late, true},     // the re-read of block 1
  };
  Board board(ORVANEX_FAULTY_BINARY);
  for (const auto& c : cases) {
    FillBoard(board);
    board.Put("WORK/MYBBS.MSG", c.Upload);
    const std::string users = board.Get("USERS.SYS");
    const Outcome run = RunOn(board, true, c.Fault);
    EXPECT_EQ(run.Run.ExitCode, 0) << c.Fault;
    EXPECT_EQ(run.Run.Stdout.substr(run.Run.Stdout.size() - testing::kFarewell.size()),
              testing::kFarewell)
        << c.Fault;
    EXPECT_EQ(run.Run.Stdout.find("Writing USERS.SYS") != std::string::npos, c.MetRequests)
        << c.Fault << ": " << run.Run.Stdout;
    EXPECT_TRUE(run.Left.at("WORK/MYBBS.MSG") == c.Upload) << c.Fault;
    EXPECT_TRUE(run.Left.at("USERS.SYS") == users) << c.Fault;
    for (const char* gone : {"WORK/MYBBS.!!!", "ORVANEX.TXT", "ORVANEX.$$$"}) {
      EXPECT_EQ(run.Left.at(gone), "(none)") << c.Fault << " " << gone;
    }
    const std::string line = CannotRead(cx, "WORK\\MYBBS.MSG", board.Node("WORK/MYBBS.MSG"));
    EXPECT_EQ(run.Run.Stderr, line + kEnd) << c.Fault;
    EXPECT_EQ(run.Log, (std::vector<std::string>{
                           line,
                           "reply JOHN Q PUBLIC: WORK\\MYBBS.MSG: the reply file cannot be read; "
                           "USERS.SYS not written, the reply left as uploaded"}))
        << c.Fault;
  }
}

// The old CONTROL.DAT that is there but cannot be read stays as the board
// wrote it; the console is unchanged, the rest of packet mode goes on.
TEST(ReadFaults, AnOldControlFileThatCannotBeReadIsLeftAsTheBoardWroteIt) {
  const orvanex::testing::TestContext cx;
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const Outcome healthy = RunOn(board, false);
  FillBoard(board);
  const Outcome run = RunOn(board, false, "failread:CONTROL.DAT");
  EXPECT_EQ(run.Run.Stdout, healthy.Run.Stdout);
  Files expected = healthy.Left;
  expected["WORK/CONTROL.DAT"] = kOldControl;
  EXPECT_EQ(Differences(run.Left, expected), "");
  const std::string line = CannotRead(cx, "WORK\\CONTROL.DAT", board.Node("WORK/CONTROL.DAT"));
  EXPECT_EQ(run.Run.Stderr, line + kEnd);
  ASSERT_EQ(run.Log.size(), 2u);
  EXPECT_EQ(run.Log[0], line);
  std::string summary = healthy.Log.back();
  const std::string rewritten = "rewritten with 4 conferences";
  ASSERT_NE(summary.find(rewritten), std::string::npos) << summary;
  summary.replace(summary.find(rewritten), rewritten.size(),
                  "left as the board wrote it: it cannot be read");
  EXPECT_EQ(run.Log[1], summary);

  // One that does not open, for another reason than its absence (a folder
  // of that name), is not replaced either; its open is what is said.
  FillBoard(board);
  std::filesystem::remove(board.Node("WORK/CONTROL.DAT"));
  std::filesystem::create_directory(board.Node("WORK/CONTROL.DAT"));
  const Outcome folder = RunOn(board, false);
  EXPECT_EQ(folder.Run.Stdout, healthy.Run.Stdout);
  EXPECT_TRUE(std::filesystem::is_directory(board.Node("WORK/CONTROL.DAT")));
  EXPECT_EQ(folder.Left.at("WORK/CONTROL.$$$"), "(none)");
  const std::string opening =
      "orvanex: cannot open WORK\\CONTROL.DAT (" + board.Node("WORK/CONTROL.DAT") + "): ";
  EXPECT_EQ(folder.Run.Stderr.rfind(opening, 0), 0u) << folder.Run.Stderr;
  EXPECT_EQ(Lines(folder.Run.Stderr).size(), 1u) << folder.Run.Stderr;
  ASSERT_FALSE(folder.Log.empty());
  EXPECT_EQ(folder.Log.back(), summary);
}

// Where the file list's end-of-file marks cannot be read, the new entries go
// at its end, after them.
TEST(ReadFaults, AFileListWhoseEndCannotBeReadGetsItsEntriesAtItsEnd) {
  const orvanex::testing::TestContext cx;
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const Outcome healthy = RunOn(board, false);  // no list there before
  FillBoard(board);
  const std::string before = "C:\\OTHER\\FILE\r\n\x1a\x1a";
  board.Put("WORK/FILES.LST", before);
  const Outcome run = RunOn(board, false, "failread:FILES.LST");
  EXPECT_EQ(run.Left.at("WORK/FILES.LST"), before + healthy.Left.at("WORK/FILES.LST"));
  EXPECT_EQ(run.Run.Stderr, CannotRead(cx, "WORK\\FILES.LST", board.Node("WORK/FILES.LST")) + kEnd);
}

// A bulletin list that cannot be opened for reading and writing (a folder of
// its name, which no user may open so) copies no bulletin, and is said once,
// with the system's reason, as a file there but not readable is.
TEST(ReadFaults, ABulletinListThatDoesNotOpenIsSaid) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  board.Put("GEN/BLTLIST", "");
  const Outcome empty = RunOn(board, false);
  FillBoard(board);
  std::filesystem::remove(board.Node("GEN/BLTLIST"));
  std::filesystem::create_directory(board.Node("GEN/BLTLIST"));
  const Outcome run = RunOn(board, false);
  EXPECT_EQ(run.Run.Stdout, empty.Run.Stdout);
  EXPECT_EQ(Differences(run.Left, empty.Left), "");
  EXPECT_EQ(run.Left.at("WORK/BLT-0.1"), "(none)");
  const std::string opening =
      "orvanex: cannot open GEN\\BLTLIST (" + board.Node("GEN/BLTLIST") + "): ";
  const std::vector<std::string> said = Lines(run.Run.Stderr);
  ASSERT_EQ(said.size(), 1u) << run.Run.Stderr;
  EXPECT_EQ(said[0].rfind(opening, 0), 0u) << said[0];
  EXPECT_GT(said[0].size(), opening.size()) << "no reason given";
  ASSERT_EQ(run.Log.size(), 2u);
  EXPECT_EQ(run.Log[0], said[0]);
  EXPECT_EQ(run.Log[1], empty.Log.back());
}

// A USERS.SYS the host says is read-only is not written, whoever runs the
// door: the run goes as when USERS.SYS cannot be written.
TEST(ReadFaults, AReadOnlyUserFileIsNotWritten) {
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  const std::string users = board.Get("USERS.SYS");
  std::filesystem::permissions(board.Node("USERS.SYS"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  const Outcome run = RunOn(board, true);
  std::filesystem::permissions(board.Node("USERS.SYS"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_NE(run.Run.Stdout.find("Writing USERS.SYS\r\n"), std::string::npos);
  EXPECT_TRUE(run.Left.at("USERS.SYS") == users);
  EXPECT_TRUE(run.Left.at("WORK/MYBBS.MSG") == kUpload);
  for (const char* gone : {"WORK/MYBBS.!!!", "ORVANEX.TXT", "ORVANEX.$$$"}) {
    EXPECT_EQ(run.Left.at(gone), "(none)") << gone;
  }
  EXPECT_EQ(run.Run.Stderr, "orvanex: cannot write USERS.SYS (" + board.Node("USERS.SYS") +
                                "): a read-only file" + kEnd);
}

// The inspect tool reads with the door's functions, and says the same lines
// under its own name.
TEST(ReadFaults, TheInspectToolSaysAFailedReadAsTheDoorDoes) {
  const orvanex::testing::TestContext cx;
  const struct {
    std::vector<std::string> Args;
    const char* Fault;
    std::string DosName;
    std::string HostFile;
    int ExitCode;       // 2: the file the view shows cannot be read
    std::string Shows;  // a line of the view, or empty
  } cases[] = {
      {{"users", "USERS.SYS"}, "failread:USERS.SYS", "USERS.SYS", "USERS.SYS", 2, ""},
      {{"door", "PCBOARD.SYS"}, "failsize:PCBOARD.SYS", "PCBOARD.SYS", "PCBOARD.SYS", 2, ""},
      {{"conferences", "CNAMES.@@@"}, "failread:CNAMES.@@@", "CNAMES.@@@", "CNAMES.@@@", 2, ""},
      // The view's own read of the records, after the door's table was built.
      {{"conferences", "CNAMES.@@@"}, "failread:CNAMES.@@@:6", "CNAMES.@@@", "CNAMES.@@@", 2, ""},
      {{"reply", "WORK\\MYBBS.MSG"},
       "failread:MYBBS.MSG:2",
       "WORK\\MYBBS.MSG",
       "WORK/MYBBS.MSG",
       2,
       ""},
      {{"board"}, "failread:USERS.SYS", "USERS.SYS", "USERS.SYS", 2, ""},
      {{"board"},
       "failread:PCBOARD.DAT",
       "PCBOARD.DAT",
       "PCBOARD.DAT",
       0,
       "cannot be read: every value is empty"},
      {{"board", ".", "WORK", "WORK\\FILES.LST"},
       "failread:CONTROL.DAT",
       "WORK\\CONTROL.DAT",
       "WORK/CONTROL.DAT",
       0,
       "left as the board wrote it: the old CONTROL.DAT cannot be read"},
      {{"board"},
       "failread:CNAMES.@@@:5",
       "CNAMES.@@@",
       "CNAMES.@@@",
       0,
       "left as the board wrote it: no conference names file: CNAMES.@@@ cannot be read: "},
  };
  Board board(ORVANEX_FAULTY_BINARY);
  FillBoard(board);
  for (const auto& c : cases) {
    const testing::RunResult run = testing::RunProcess(
        ORVANEX_INSPECT_FAULTY, c.Args, board.Node(""),
        {{"ORVANEX_FAULTS", c.Fault}, {"ORVANEX_CFG", board.Bin("orvanex.CFG")}});
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Fault << " " << c.Args[0];
    std::string line = CannotRead(cx, c.DosName, board.Node(c.HostFile));
    line.replace(0, std::string("orvanex:").size(), "orvanex-inspect:");
    EXPECT_EQ(run.Stderr, line + kEnd) << c.Fault << " " << c.Args[0];
    EXPECT_NE(run.Stdout.find(c.Shows), std::string::npos) << c.Fault << ": " << run.Stdout;
  }
}

}  // namespace
}  // namespace orvanex
