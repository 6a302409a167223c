// orvanex-inspect board's packet plan against what packet mode then does, on
// boards generated for the cases of the copies.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "support/board_files.h"
#include "support/board_runner.h"
#include "support/json.h"
#include "support/temp_files.h"
#include "util/text.h"

namespace orvanex {
namespace {

using testing::Board;
using testing::JsonValue;
using testing::RunResult;

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kInspectFile = "orvanex-inspect.exe";
#else
constexpr const char* kInspectFile = "orvanex-inspect";
#endif

// The caller was last on 2026-12-20 at 14:30.
const testing::UserFields kCaller{.LastCallDate = 46375, .LastCallTime = "14:30"};

// The inspect tool beside the board's program and its configuration, as a
// sysop installs the two.
std::string InstallInspect(const Board& board) {
  // The tool goes into the board's bin folder because it then finds the configuration beside it:
  // the text test below expects ROOT/bin/orvanex.CFG as the one place tried.
  const std::string path = board.Bin(kInspectFile);
  // A second call for the same board finds the file and just returns its path.
  if (!fs::exists(path)) {
    testing::InstallProgram(ORVANEX_INSPECT, path);
  }
  return path;
}

// Every file under the node folder with its size and time: what an inspect
// run must leave as it found it.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const Board& board) {
  // Keyed by path, since a directory walk gives no fixed order. Two snapshots are equal when the
  // same paths are there with the same sizes and write times.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(board.Node(""))) {
    // A folder's size differs between systems, so it counts as 0 and is compared by name and write
    // time.
    files[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                    fs::last_write_time(entry.path())};
  }
  return files;
}

// Bulletin list records: a 30-byte path, padded.
std::string Record(const std::string& path) {
  std::string record = path;
  // resize both pads and cuts: GEN\BLT1 is 8 characters and gains 22 blanks, while a path over 30
  // would lose its end. The fixed length puts bulletin n at byte (n - 1) * 30, so bulletin 5
  // begins at 120.
  record.resize(30, ' ');
  return record;
}

// The lines of a CR LF text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The step of 2 passes both CR and LF. What follows the last CR LF is dropped, so a list entry
  // without its line end would count as missing in the comparison below.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// One board and the command line to use on it. kCases fills the members by position, so their
// order matters. DOS names use backslashes, while the names in Files, Times, ReadOnly and Links
// are node paths with forward slashes.
struct PlanCase {
  const char* What;
  std::string Options;
  std::string Flags;
  std::map<int, std::string> Dat;                   // PCBOARD.DAT lines beyond 31, 108 and 251
  std::string News;                                 // the main news file's name in the names file
  std::string BulletinList;                         // the bulletin list's name
  std::map<std::string, std::string> Files;         // node files: name -> bytes
  std::map<std::string, std::array<int, 5>> Times;  // node files' local times
  std::string Work = "WORK\\";
  std::string List = "WORK\\FILES.LST";
  std::vector<std::string> ReadOnly{};         // node files made read-only
  std::map<std::string, std::string> Links{};  // node files made second names of others
};

// Builds the node of one case in an order that matters: contents, then times, then second names,
// then permissions.
void Fill(Board& board, const PlanCase& c) {
  testing::FillStandardBoard(board);
  board.SetConfig("Springfield, IL", "217-555-0100", c.Options, c.Flags);
  std::map<int, std::string> dat = {{31, "CNAMES"}, {108, "2"}, {251, "MYBBS"}};
  for (const auto& [line, text] : c.Dat) dat[line] = text;
  board.Put("PCBOARD.DAT", testing::PcboardDat(dat));
  board.Put("USERS.SYS", testing::UsersSys(kCaller));
  board.Put("CNAMES.@@@", testing::NamesFile({{"MAIN BOARD", true, 0}, {"PUBLIC", true, 0}}, 400,
                                             c.News, c.BulletinList));
  for (const auto& [name, bytes] : c.Files) board.Put(name, bytes);
  // Times are set after the files are written, because writing gives a file the current time. The
  // last call is fixed in kCaller, so a file compared with it needs a fixed time too.
  for (const auto& [name, t] : c.Times) {
    testing::SetLocalTime(board.Node(name), t[0], t[1], t[2], t[3], t[4]);
  }
  for (const auto& [name, target] : c.Links) {
    // The existing file comes first in this call and the new name second. Both names then lead to
    // one file with one set of permissions, so making WORK/WELCOME read-only does the same to
    // GEN/WELCOME.
    fs::create_hard_link(board.Node(target), board.Node(name));
  }
  for (const std::string& name : c.ReadOnly) {
    // Replaces the whole set of permissions, so the owner loses the right to write too. Done last,
    // since a later Put or time change could fail on such a file.
    fs::permissions(board.Node(name),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

// The case that uses these five records creates BLT1 to BLT4 and leaves NOBLT out, for a source
// that does not open. The string has to stand before kCases, which copies it: the two are
// initialised in the order written.
const std::string kBlt = Record("GEN\\BLT1") + Record("GEN\\BLT2") + Record("GEN\\BLT3") +
                         Record("GEN\\BLT4") + Record("GEN\\NOBLT");

// The tests pick rows by the exact text of What, so renaming a case means changing the calls of
// Named as well. Flags go by position, one letter for a bulletin: with FYYNY bulletin 1 is copied
// whatever its date, 2 and 3 are compared with the last call, and 4 is left out of the plan.
const PlanCase kCases[] = {
    {"every option, every file there",
     "CDWNFGB",
     "FYYNY",
     {{36, "GEN\\WELCOME"}, {47, "GEN\\GOODBYE"}},
     "GEN\\NEWS",
     "GEN\\BLT.LST",
     {{"GEN/WELCOME", "w"},
      {"GEN/GOODBYE", "g"},
      {"GEN/NEWS", "n"},
      {"GEN/BLT.LST", kBlt},
      {"GEN/BLT1", "1"},
      {"GEN/BLT2", "2"},
      {"GEN/BLT3", "3"},
      {"GEN/BLT4", "4"}},
     // Bulletin 2 changed a minute after the last call, 3 in its very minute.
     {{"GEN/NEWS", {2026, 12, 21, 9, 0}},
      {"GEN/BLT2", {2026, 12, 20, 14, 31}},
      {"GEN/BLT3", {2026, 12, 20, 14, 30}}}},
    {"news older than the last call, copied by F only; no welcome",
     "WNFG",
     "",
     {{36, "GEN\\NOWELCOME"}, {47, "GEN\\GOODBYE"}},
     "GEN\\NEWS",
     "",
     {{"GEN/GOODBYE", "g"}, {"GEN/NEWS", "n"}},
     {{"GEN/NEWS", {2026, 12, 19, 23, 59}}}},
    {"a screen the board keeps in the work folder",
     "WG",
     "",
     {{36, "WORK\\WELCOME"}, {47, "GEN\\GOODBYE"}},
     "",
     "",
     {{"WORK/WELCOME", "w"}, {"GEN/GOODBYE", "g"}},
     {}},
    {"no work folder",
     "DWG",
     "",
     {{36, "GEN\\WELCOME"}, {47, "GEN\\GOODBYE"}},
     "",
     "",
     {{"GEN/WELCOME", "w"}, {"GEN/GOODBYE", "g"}},
     {},
     "NOWORK\\",
     "FILES.LST"},
    {"names too long, an empty name, a drive not mapped",
     "WNG",
     "",
     {{36, "GEN\\" + std::string(61, 'W')}, {47, ""}},
     "Q:\\NEWS",
     "",
     {{"GEN/" + std::string(61, 'W'), "w"}},
     {}},
    // The welcome's name is 64 characters, its copy's 65; the goodbye's copy's 64.
    {"names of 64 characters and of 65",
     "WG",
     "",
     {{36, "GEN\\" + std::string(60, 'W')}, {47, "GEN\\" + std::string(59, 'G')}},
     "",
     "",
     {{"GEN/" + std::string(60, 'W'), "w"}, {"GEN/" + std::string(59, 'G'), "g"}},
     {},
     "WORK\\",
     "FILES.LST"},
    {"a missing bulletin list", "B", "FF", {}, "", "GEN\\NOLIST", {}, {}},
    // The door does not replace a read-only file, even where it could.
    {"a read-only copy in the work folder",
     "WG",
     "",
     {{36, "GEN\\WELCOME"}, {47, "GEN\\GOODBYE"}},
     "",
     "",
     {{"GEN/WELCOME", "w"}, {"GEN/GOODBYE", "g"}, {"WORK/WELCOME", "old"}},
     {},
     "WORK\\",
     "WORK\\FILES.LST",
     {"WORK/WELCOME"}},
    // The welcome's source is the read-only file in the work folder under
    // another name: it is its own copy, listed as it stands.
    {"a read-only screen in the work folder by a second name",
     "WG",
     "",
     {{36, "GEN\\WELCOME"}, {47, "GEN\\GOODBYE"}},
     "",
     "",
     {{"GEN/GOODBYE", "g"}, {"WORK/WELCOME", "w"}},
     {},
     "WORK\\",
     "WORK\\FILES.LST",
     {"WORK/WELCOME"},
     {{"GEN/WELCOME", "WORK/WELCOME"}}},
};

// The case of that name: the tests below pick their boards by name.
const PlanCase& Named(std::string_view what) {
  for (const PlanCase& c : kCases) {
    if (what == c.What) return c;
  }
  // ADD_FAILURE marks the test failed without ending it, so a reference to some real case still
  // has to be returned.
  ADD_FAILURE() << "no case named " << what;
  return kCases[0];
}

// Runs the plan and then packet mode on the same new board. The plan has to go first, since packet
// mode puts its copies and its list into the folders the plan judges. The expected list comes from
// the plan's own answer, so a new case needs no expected values here.
TEST(PacketPlan, PacketModeListsTheCopiesThePlanSaysAreCopiedInItsOrder) {
  for (const PlanCase& c : kCases) {
    Board board;
    Fill(board, c);
    const std::string inspect = InstallInspect(board);
    const auto before = Snapshot(board);
    // The tool runs in the node folder, with "." for the node. ORVANEX_DRIVE_Q is handed over
    // empty so that the case with Q:\NEWS does not depend on a mapping the machine happens to
    // have.
    const RunResult plan = testing::RunProcess(inspect, {"--json", "board", ".", c.Work, c.List},
                                               board.Node(""), {{"ORVANEX_DRIVE_Q", ""}});
    ASSERT_EQ(plan.ExitCode, 0) << c.What << plan.Stderr;
    EXPECT_EQ(Snapshot(board), before) << c.What << ": the inspect tool changed the node";
    const JsonValue json = testing::ParseJson(plan.Stdout);

    std::vector<std::string> expected;
    for (const JsonValue& copy : json["copies"].Items) {
      // Null stands for unknown and goes with a plan made without a work folder. One is given
      // here, so a null ends the test before it can be read as no.
      ASSERT_FALSE(copy["copied"].IsNull()) << c.What;
      // A file asked for by two options counts twice. In the first case N and F both copy
      // GEN\NEWS, so WORK\NEWS is expected two times in a row, between WORK\WELCOME and
      // WORK\GOODBYE.
      if (copy["copied"].Bool) expected.push_back(c.Work + copy["as"].String);
    }
    const RunResult run = board.Run({c.Work, c.List});
    ASSERT_EQ(run.ExitCode, 0) << c.What;
    std::vector<std::string> listed;
    // Turns the case's DOS name into a path under the node. The two spellings used in kCases are
    // handled; a case with another list file needs a branch here. A list that was not created
    // counts as empty.
    const std::string listFile =
        fs::exists(board.Node(c.List == "FILES.LST" ? "FILES.LST" : "WORK/FILES.LST"))
            ? board.Get(c.List == "FILES.LST" ? "FILES.LST" : "WORK/FILES.LST")
            : "";
    for (const std::string& line : Lines(listFile)) {
      // Packet mode can list these two files as well, but they are no copies: the plan tells of
      // them in its summary, so they have no counterpart in expected.
      if (line != c.Work + "DOOR.ID" && line != c.Work + "NEWFILES.DAT") listed.push_back(line);
    }
    EXPECT_EQ(listed, expected) << c.What << "\n" << plan.Stdout << run.Stderr;
  }
}

// The plan's entries for some of the cases, in full.
TEST(PacketPlan, EachCopySaysWhyItIsOrIsNotMade) {
  // One expected entry, in plan order. Why holds the start of the reason: where the reason ends in
  // the system's own message, the row stops before it.
  struct Row {
    const char* Option;
    std::int64_t Bulletin;  // 0: null
    std::string Source;
    std::string As;
    int Copied;  // 1, 0, or -1 for null
    std::string Why;
  };
  const std::string last = "last call 12-20-26 14:30";
  // Bulletin 4 has no row, as its flag is N. Bulletin 1 with F is simply copied, while 2 and 3
  // with Y are held against the last call: a change at 14:31 counts as newer than a call at 14:30,
  // one at 14:30 does not.
  const std::vector<Row> full = {
      {"W", 0, "GEN\\WELCOME", "WELCOME", 1, "copied"},
      {"N", 0, "GEN\\NEWS", "NEWS", 1, "newer than the last call: changed 12-21-26 09:00, " + last},
      {"F", 0, "GEN\\NEWS", "NEWS", 1, "copied"},
      {"G", 0, "GEN\\GOODBYE", "GOODBYE", 1, "copied"},
      {"B", 1, "GEN\\BLT1", "BLT-0.1", 1, "copied"},
      {"B", 2, "GEN\\BLT2", "BLT-0.2", 1,
       "newer than the last call: changed 12-20-26 14:31, " + last},
      {"B", 3, "GEN\\BLT3", "BLT-0.3", 0,
       "not newer than the last call: changed 12-20-26 14:30, " + last},
      {"B", 5, "GEN\\NOBLT", "BLT-0.5", 0, "the source does not open: "},
  };
  const std::vector<Row> names = {
      {"W", 0, "GEN\\" + std::string(61, 'W'), std::string(61, 'W'), 0,
       "the source's name longer than 64 characters"},
#ifdef _WIN32  // a drive of the system's own
      {"N", 0, "Q:\\NEWS", "NEWS", 0, "the source does not open: "},
#else
      {"N", 0, "Q:\\NEWS", "NEWS", 0, "the source refers to no file: drive not mapped"},
#endif
      {"G", 0, "", "", 0, "no source name"},
  };
  const std::vector<Row> edges = {
      {"W", 0, "GEN\\" + std::string(60, 'W'), std::string(60, 'W'), 0,
       "the copy's name longer than 64 characters"},
      {"G", 0, "GEN\\" + std::string(59, 'G'), std::string(59, 'G'), 1, "copied"},
  };
  const std::vector<Row> readOnly = {
      {"W", 0, "GEN\\WELCOME", "WELCOME", 0, "a read-only file of that name"},
      {"G", 0, "GEN\\GOODBYE", "GOODBYE", 1, "copied"},
  };
  // The copy's name is read-only as in the table above, yet the entry counts as copied, because
  // source and copy are one file and nothing has to be replaced.
  const std::vector<Row> secondName = {
      {"W", 0, "GEN\\WELCOME", "WELCOME", 1, "the source is the copy itself: listed as it stands"},
      {"G", 0, "GEN\\GOODBYE", "GOODBYE", 1, "copied"},
  };
  for (const auto& [c, rows] :
       {std::pair{&Named("every option, every file there"), full},
        std::pair{&Named("names too long, an empty name, a drive not mapped"), names},
        std::pair{&Named("names of 64 characters and of 65"), edges},
        std::pair{&Named("a read-only copy in the work folder"), readOnly},
        std::pair{&Named("a read-only screen in the work folder by a second name"), secondName}}) {
    Board board;
    Fill(board, *c);
    const RunResult plan =
        testing::RunProcess(InstallInspect(board), {"--json", "board", ".", c->Work, c->List},
                            board.Node(""), {{"ORVANEX_DRIVE_Q", ""}});
    const JsonValue copies = testing::ParseJson(plan.Stdout)["copies"];
    ASSERT_EQ(copies.Items.size(), rows.size()) << c->What << plan.Stdout;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const JsonValue& copy = copies[i];
      const Row& row = rows[i];
      EXPECT_EQ(copy["option"].String, row.Option) << i;
      if (row.Bulletin == 0) {
        EXPECT_TRUE(copy["bulletin"].IsNull()) << i;
      } else {
        EXPECT_EQ(copy["bulletin"].Int(), row.Bulletin) << i;
      }
      EXPECT_EQ(copy["source"].String, row.Source) << i;
      EXPECT_EQ(copy["as"].String, row.As) << i;
      // Folds the three states into one number, so that unknown (-1) and no (0) do not pass for
      // each other.
      EXPECT_EQ(copy["copied"].IsNull() ? -1 : int{copy["copied"].Bool}, row.Copied) << i;
      // Cuts the actual reason to the length of the expected one. A shorter reason still fails;
      // one that goes on, as after "the source does not open: ", passes.
      EXPECT_EQ(copy["why"].String.substr(0, row.Why.size()), row.Why) << i;
      // The source's host path is absolute, or empty for a name that refers to no file.
      const std::string& path = copy["hostPath"].String;
      // An empty path is accepted for the empty name and for names on drive Q. On Windows Q:\NEWS
      // may have a path, and then it must be absolute like the others.
      EXPECT_TRUE(path.empty() ? row.Source.empty() || row.Source[0] == 'Q'
                               : fs::path(path).is_absolute())
          << path;
    }
  }
}

// Runs the tool with the command alone, so the node is the current folder. The plan then has to
// tell apart what fails for reasons of its own and what hangs on the work folder.
TEST(PacketPlan, WithoutAWorkFolderWhatNeedsItIsUnknown) {
  Board board;
  Fill(board, Named("news older than the last call, copied by F only; no welcome"));
  const RunResult plan =
      testing::RunProcess(InstallInspect(board), {"--json", "board"}, board.Node(""));
  ASSERT_EQ(plan.ExitCode, 0) << plan.Stderr;
  const JsonValue copies = testing::ParseJson(plan.Stdout)["copies"];
  ASSERT_EQ(copies.Items.size(), 4u) << plan.Stdout;
  // W: its source does not open; N: not newer; both known without the work
  // folder. F and G would be copied if the work folder lets them.
  EXPECT_FALSE(copies[0]["copied"].Bool);
  EXPECT_FALSE(copies[1]["copied"].Bool);
  for (std::size_t i : {2u, 3u}) {
    EXPECT_TRUE(copies[i]["copied"].IsNull()) << i;
    EXPECT_EQ(copies[i]["why"].String, "no work folder given") << i;
  }
}

// Checks the summary's fields with a work folder that is there, is named but missing, is not
// given, or is written with "..".
TEST(PacketPlan, TheSummarySaysWhatBecomesOfTheWorkFoldersFiles) {
  // In JSON each file is fields: its DOS name, its host path (absolute and
  // normalised; the ends are checked here) and whether it is there.
  struct Case {
    const char* What;
    std::string Options;
    std::vector<std::string> Args;  // after "board ."
    std::string WorkFolder;         // the work folder's host path's end; "" when none given
    bool WorkThere;
    std::string FileList;  // the same for the file list
    bool FileListThere;
    std::string DoorId;    // DOOR.ID's host path's end; "" for null
    const char* Written;   // "true", "false" or "null"
    std::string WhyNot;    // DOOR.ID's; "" for null
    std::string NewFiles;  // NEWFILES.DAT's host path's end; "" when none given
    // Each row has option C, so the work folder makes the difference: a named one that does not
    // exist stops the rewrite, while none given leaves it true.
    bool Rewritten;
  };
  // The row with NOWORK names a folder the board lacks, though WORK is there with both files, so a
  // tool that fell back to WORK would fail it. The last row must give the same paths as the first.
  const Case cases[] = {
      {"a work folder that is there",
       "CD",
       {"WORK\\", "WORK\\FILES.LST"},
       "/node/WORK/",
       true,
       "/node/WORK/FILES.LST",
       true,
       "/node/WORK/DOOR.ID",
       "true",
       "",
       "/node/WORK/NEWFILES.DAT",
       true},
      {"a work folder that is not",
       "CD",
       {"NOWORK\\", "NOWORK\\FILES.LST"},
       "/node/NOWORK/",
       false,
       "/node/NOWORK/FILES.LST",
       false,
       "/node/NOWORK/DOOR.ID",
       "false",
       "the work folder does not exist",
       "/node/NOWORK/NEWFILES.DAT",
       false},
      {"no work folder given",
       "CD",
       {},
       "",
       false,
       "",
       false,
       "",
       "null",
       "no work folder given",
       "",
       true},
      {"no option D",
       "C",
       {"WORK\\"},
       "/node/WORK/",
       true,
       "",
       false,
       "",
       "false",
       "option D not given",
       "/node/WORK/NEWFILES.DAT",
       true},
      {"a work folder through ..",
       "CD",
       {"..\\node\\WORK\\", "WORK\\FILES.LST"},
       "/node/WORK/",
       true,
       "/node/WORK/FILES.LST",
       true,
       "/node/WORK/DOOR.ID",
       "true",
       "",
       "/node/WORK/NEWFILES.DAT",
       true},
  };
  for (const Case& c : cases) {
    Board board;
    testing::FillStandardBoard(board, c.Options);
    board.Put("WORK/FILES.LST", "");
    board.Put("WORK/NEWFILES.DAT", "");
    std::vector<std::string> args = {"--json", "board", "."};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const RunResult run = testing::RunProcess(InstallInspect(board), args, board.Node(""));
    ASSERT_EQ(run.ExitCode, 0) << c.What << run.Stderr;
    const JsonValue json = testing::ParseJson(run.Stdout);
    const JsonValue& summary = json["summary"];
    // True when the path ends in end and holds no "..". The size is compared before the
    // subtraction, which is unsigned: a 5-character path against the 11 of /node/WORK/ would wrap
    // round to a huge position. end comes by value because the Windows branch rewrites it.
    const auto endsWith = [](const JsonValue& path, std::string end) {
      std::string text = path.String;
#ifdef _WIN32  // its separator, and names that differ in case alone are one
      for (char& ch : end) ch = ch == '/' ? '\\' : ch;
      end = UpperCase(end);
      text = UpperCase(text);
#endif
      return text.find("..") == std::string::npos && text.size() >= end.size() &&
             text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    // An empty end means that no such file was given: the whole value must then be null, not an
    // object with empty fields.
    const auto file = [&](const char* key, const std::string& end, bool there) {
      const JsonValue& value = summary[key];
      if (end.empty()) {
        EXPECT_TRUE(value.IsNull()) << c.What << ": " << key;
        return;
      }
      EXPECT_TRUE(endsWith(value["hostPath"], end)) << c.What << ": " << value["hostPath"].String;
      EXPECT_EQ(value["there"].Bool, there) << c.What << ": " << key;
    };
    file("workFolder", c.WorkFolder, c.WorkThere);
    file("fileList", c.FileList, c.FileListThere);
    file("newFilesDat", c.NewFiles, c.WorkThere);  // there in the work folder that is
    const JsonValue& doorId = summary["doorId"];
    // DOOR.ID has no host path in two rows: without a work folder and without option D. The field
    // may then be absent or null, hence Has before the lookup.
    if (c.DoorId.empty()) {
      EXPECT_TRUE(!doorId.Has("hostPath") || doorId["hostPath"].IsNull()) << c.What;
    } else {
      EXPECT_TRUE(endsWith(doorId["hostPath"], c.DoorId))
          << c.What << ": " << doorId["hostPath"].String;
    }
    // Null is asked first, so that the unknown of a run without a work folder does not come out as
    // "false".
    const std::string written = doorId["written"].IsNull() ? "null"
                                : doorId["written"].Bool   ? "true"
                                                           : "false";
    EXPECT_EQ(written, c.Written) << c.What;
    EXPECT_EQ(doorId["whyNot"].IsNull() ? "" : doorId["whyNot"].String, c.WhyNot) << c.What;
    EXPECT_EQ(summary["controlDat"]["rewritten"].Bool, c.Rewritten) << c.What;
    EXPECT_EQ(json["controlFile"]["rewritten"].Bool, c.Rewritten) << c.What;
  }
}

#ifndef _WIN32  // the system's messages and the host paths are POSIX ones
// The text of the plan in full, the board's folder written ROOT and the
// columns' blanks cut to two (the width of a column follows the folder's).
TEST(PacketPlan, TheTextShowsThePlan) {
  Board board;
  Fill(board, Named("news older than the last call, copied by F only; no welcome"));
  board.Put("WORK/NEWFILES.DAT", "new");
  // The folder and the list are typed in lower case, and the output must still name them in
  // capitals and find the folder that is there.
  const RunResult run = testing::RunProcess(
      InstallInspect(board), {"board", ".", "work\\", "work\\files.lst"}, board.Node(""));
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr, "");
  std::string text = run.Stdout;
  for (std::size_t at; (at = text.find(board.Root())) != std::string::npos;) {
    text.replace(at, board.Root().size(), "ROOT");
  }
  // Takes one blank out of a run of three until no such run is left, so five blanks become two. An
  // empty cell vanishes in this: conference 2 has no name, and its row reads 2, two blanks, false.
  for (std::size_t at; (at = text.find("   ")) != std::string::npos;) text.erase(at, 1);
  // Compared as one string, so a line added, dropped or moved in the view has to be changed here
  // too. The news shows up twice, refused by N for its date and copied by F.
  EXPECT_EQ(text,
            "PCBOARD.DAT  read\n"
            "line 31 names file  CNAMES.@@@ -> CNAMES.@@@ (opens)\n"
            "line 36 welcome  GEN\\NOWELCOME -> GEN/NOWELCOME (does not open: No such file or "
            "directory)\n"
            "line 47 goodbye  GEN\\GOODBYE -> GEN/GOODBYE (opens)\n"
            "line 81 subscription mode  false\n"
            "line 108 highest conference  2\n"
            "line 251 packet name  MYBBS (the reply file is the work folder + MYBBS.MSG)\n"
            "caller  JOHN Q PUBLIC\n"
            "security level  20\n"
            "expiry date  00-00-00 (no date)\n"
            "registration expired  false\n"
            "effective level  20\n"
            "user file conferences  40\n"
            "names file records  2\n"
            "listed in CONTROL.DAT  0 1\n"
            "door program  ROOT/bin/orvanex\n"
            "configuration file  ROOT/bin/orvanex.CFG\n"
            "configuration tried  ROOT/bin/orvanex.CFG\n"
            "config line 1 location  Springfield, IL\n"
            "config line 2 phone  217-555-0100\n"
            "config line 3 options  WNFG\n"
            "config line 4 flags  \n"
            "work folder  WORK\\ -> ROOT/node/WORK/ (there)\n"
            "file list  WORK\\FILES.LST -> ROOT/node/WORK/FILES.LST (not there: packet mode "
            "creates it)\n"
            "CONTROL.DAT  left as the board wrote it: option C not given\n"
            "DOOR.ID  not written: option D not given\n"
            "NEWFILES.DAT  WORK\\NEWFILES.DAT: there, listed\n"
            "\n"
            "number  name  public  level  registered  expired  selected  may use  why\n"
            "0  MAIN BOARD  true  0  false  false  false  true  main conference: always\n"
            "1  PUBLIC  true  0  false  false  false  true  open: public at level 0\n"
            "2  false  0  false  false  false  false  no record in the names file\n"
            "\n"
            "option  bulletin  source  host path  as  copied  why\n"
            "W  -  GEN\\NOWELCOME  ROOT/node/GEN/NOWELCOME  NOWELCOME  false  the source does not "
            "open: No such file or directory\n"
            "N  -  GEN\\NEWS  ROOT/node/GEN/NEWS  NEWS  false  not newer than the last call: "
            "changed 12-19-26 23:59, last call 12-20-26 14:30\n"
            "F  -  GEN\\NEWS  ROOT/node/GEN/NEWS  NEWS  true  copied\n"
            "G  -  GEN\\GOODBYE  ROOT/node/GEN/GOODBYE  GOODBYE  true  copied\n");
}

// The same plan in JSON, in full: each file of the summary as its fields,
// host paths absolute and normalised, and each copy a line.
TEST(PacketPlan, TheJsonGivesThePlanAsData) {
  Board board;
  Fill(board, Named("news older than the last call, copied by F only; no welcome"));
  board.Put("WORK/NEWFILES.DAT", "new");
  const RunResult run = testing::RunProcess(
      InstallInspect(board), {"--json", "board", ".", "work\\", "work\\files.lst"}, board.Node(""));
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr, "");
  std::string json = run.Stdout;
  // This works on unparsed JSON because the slashes of a POSIX path are written without escapes.
  for (std::size_t at; (at = json.find(board.Root())) != std::string::npos;) {
    json.replace(at, board.Root().size(), "ROOT");
  }
  // What the text shows in words has a plain value here: the bulletin's dash is null, and "no
  // date" is null with day 0 beside it. JSON doubles the backslashes of DOS names, and this
  // literal doubles them once more.
  EXPECT_EQ(json,
            "{\"summary\": {\"pcboardDat\": {\"opens\": true, \"lfWithoutCr\": false}, "
            "\"namesFile\": {\"dosName\": \"CNAMES.@@@\", \"hostPath\": \"ROOT/node/CNAMES.@@@\", "
            "\"opens\": true, \"whyNot\": null}, \"welcome\": {\"dosName\": \"GEN\\\\NOWELCOME\", "
            "\"hostPath\": \"ROOT/node/GEN/NOWELCOME\", \"opens\": false, \"whyNot\": \"No such "
            "file or directory\"}, \"goodbye\": {\"dosName\": \"GEN\\\\GOODBYE\", \"hostPath\": "
            "\"ROOT/node/GEN/GOODBYE\", \"opens\": true, \"whyNot\": null}, \"subscriptionMode\": "
            "false, \"highestConference\": 2, \"packetName\": \"MYBBS\", \"caller\": \"JOHN Q "
            "PUBLIC\", \"securityLevel\": 20, \"expiryDate\": null, \"expiryDateDay\": 0, "
            "\"registrationExpired\": false, \"effectiveLevel\": 20, \"userFileConferences\": 40, "
            "\"namesFileRecords\": 2, \"listedInControlDat\": [0, 1], \"doorProgram\": "
            "\"ROOT/bin/orvanex\", \"configurationFile\": \"ROOT/bin/orvanex.CFG\", "
            "\"configurationTried\": [\"ROOT/bin/orvanex.CFG\"], \"configLocation\": "
            "\"Springfield, IL\", \"configPhone\": \"217-555-0100\", \"configOptions\": \"WNFG\", "
            "\"configFlags\": \"\", \"workFolder\": {\"dosName\": \"WORK\\\\\", \"hostPath\": "
            "\"ROOT/node/WORK/\", \"there\": true}, \"fileList\": {\"dosName\": "
            "\"WORK\\\\FILES.LST\", \"hostPath\": \"ROOT/node/WORK/FILES.LST\", \"there\": "
            "false}, \"controlDat\": {\"rewritten\": false, \"why\": \"option C not given\"}, "
            "\"doorId\": {\"dosName\": \"WORK\\\\DOOR.ID\", \"written\": false, \"whyNot\": "
            "\"option D not given\"}, \"newFilesDat\": {\"dosName\": \"WORK\\\\NEWFILES.DAT\", "
            "\"hostPath\": \"ROOT/node/WORK/NEWFILES.DAT\", \"there\": true}}, \"conferences\": "
            "[\n"
            "  {\"number\": 0, \"name\": \"MAIN BOARD\", \"public\": true, \"level\": 0, "
            "\"registered\": false, \"expired\": false, \"selected\": false, \"mayUse\": true, "
            "\"why\": \"main conference: always\"},\n"
            "  {\"number\": 1, \"name\": \"PUBLIC\", \"public\": true, \"level\": 0, "
            "\"registered\": false, \"expired\": false, \"selected\": false, \"mayUse\": true, "
            "\"why\": \"open: public at level 0\"},\n"
            "  {\"number\": 2, \"name\": \"\", \"public\": false, \"level\": 0, \"registered\": "
            "false, \"expired\": false, \"selected\": false, \"mayUse\": false, \"why\": \"no "
            "record in the names file\"}\n"
            "], \"copies\": [\n"
            "  {\"option\": \"W\", \"bulletin\": null, \"source\": \"GEN\\\\NOWELCOME\", "
            "\"hostPath\": \"ROOT/node/GEN/NOWELCOME\", \"as\": \"NOWELCOME\", \"copied\": false, "
            "\"why\": \"the source does not open: No such file or directory\"},\n"
            "  {\"option\": \"N\", \"bulletin\": null, \"source\": \"GEN\\\\NEWS\", \"hostPath\": "
            "\"ROOT/node/GEN/NEWS\", \"as\": \"NEWS\", \"copied\": false, \"why\": \"not newer "
            "than the last call: changed 12-19-26 23:59, last call 12-20-26 14:30\"},\n"
            "  {\"option\": \"F\", \"bulletin\": null, \"source\": \"GEN\\\\NEWS\", \"hostPath\": "
            "\"ROOT/node/GEN/NEWS\", \"as\": \"NEWS\", \"copied\": true, \"why\": \"copied\"},\n"
            "  {\"option\": \"G\", \"bulletin\": null, \"source\": \"GEN\\\\GOODBYE\", "
            "\"hostPath\": \"ROOT/node/GEN/GOODBYE\", \"as\": \"GOODBYE\", \"copied\": true, "
            "\"why\": \"copied\"}\n"
            "], \"accessible\": [0, 1], \"controlFile\": {\"rewritten\": false, \"why\": \"option "
            "C not given\"}}\n");
}
#endif

}  // namespace
}  // namespace orvanex
