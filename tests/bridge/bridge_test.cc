// orvanex-bridge as a process on a queue folder, with this test standing
// where ORVANEX.COM stands: a request written under a temporary name and
// renamed, and the answer waited for.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/process.h"
#include "support/board_runner.h"
#include "support/temp_files.h"

namespace orvanex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

#ifdef _WIN32
constexpr const char* kBridgeFile = "orvanex-bridge.exe";
void SetVariable(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}
#else
constexpr const char* kBridgeFile = "orvanex-bridge";
void SetVariable(const std::string& name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}
#endif

// The sample board copied into `folder`, its news and bulletins dated so that
// packet mode copies some and not others.
void CopySampleBoard(const std::string& folder) {
  fs::copy(ORVANEX_SAMPLE_BOARD, folder, fs::copy_options::recursive);
  fs::remove(fs::path(folder) / "make_board.py");
  fs::remove(fs::path(folder) / "board_files.py");
  // One time for every file, so that two copies can be compared by time too.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) testing::SetLocalTime(entry.path().string(), 2026, 12, 20, 9, 0);
  }
  testing::SetLocalTime((fs::path(folder) / "PCB/GEN/NEWS").string(), 2026, 12, 21, 9, 0);
  testing::SetLocalTime((fs::path(folder) / "PCB/GEN/BLT4").string(), 2026, 12, 1, 9, 0);
}

// Every file below `folder` with its bytes and time, for comparing two boards.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, std::int64_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    files[fs::relative(entry.path(), folder).generic_string()] = {
        testing::ReadFile(path), testing::ModificationTime(path)};
  }
  return files;
}

// The bridge on a queue folder of its own, stopped at the end of the test.
class BridgeTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(dir_ / "queue");
    SetVariable("ORVANEX_LOG", Log());
    SetVariable("ORVANEX_CFG", dir_ / "C/BIN/orvanex.CFG");
  }

  void TearDown() override {
    Stop();
    for (const char* name :
         {"ORVANEX_LOG", "ORVANEX_CFG", "ORVANEX_DRIVE_C", "ORVANEX_DRIVE_D", "ORVANEX_FAULTS"}) {
      SetVariable(name, "");
    }
  }

  std::string Queue() const { return dir_ / "queue"; }
  // The queue folder as the bridge is given it. The bridge takes its queue
  // files' names for DOS names, whose drive letter a drive variable maps; on
  // Windows the test's folder is on a drive the test maps (C: under wine), so
  // the bridge gets it by the name that begins with no drive letter.
#ifdef _WIN32
  std::string BridgeQueue() const { return "\\\\?\\" + Queue(); }
#else
  std::string BridgeQueue() const { return Queue(); }
#endif
  std::string Log() const { return dir_ / "bridge.log"; }
  std::string Board(const std::string& drive) const { return dir_ / drive; }

  // A board on `drive` (C or D), mapped for the bridge; gives the DOS name
  // of its node folder.
  std::string AddBoard(const std::string& drive) {
    CopySampleBoard(Board(drive));
    SetVariable("ORVANEX_DRIVE_" + drive, Board(drive));
    return drive + ":\\NODE";
  }

  // Starts the bridge of the build, or `program` (a copy beside another door).
  void Start(std::string program = {}) {
    if (program.empty()) program = (fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string();
    std::string why;
    bridge_ = host::StartProgram(program, host::CommandLine{{BridgeQueue()}, {}}, dir_.Path(), dir_ / "bridge.out", why);
    ASSERT_TRUE(bridge_.IsRunning()) << why;
  }

  // Stops the bridge as a service manager does; its exit code.
  std::optional<int> Stop() {
    if (!bridge_.IsRunning()) return std::nullopt;
#ifdef _WIN32
    ::TerminateProcess(reinterpret_cast<HANDLE>(bridge_.Handle), 0);
#else
    ::kill(static_cast<pid_t>(bridge_.Handle), SIGTERM);
#endif
    for (int i = 0; i < 1000; ++i) {
      if (const std::optional<int> code = host::ChildEnded(bridge_)) return code;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Writes a request as ORVANEX.COM does: whole under NAME.TMP, then renamed.
  void Ask(const std::string& name, const std::string& folder, const std::string& tail,
           const std::string& wait = "60") {
    const std::string text = "ORVANEX REQUEST\r\nID " + name + "-0000ABCD\r\nWAIT " + wait +
                             "\r\nFOLDER " + folder + "\r\nTAIL" + tail + "\r\n";
    WriteRequest(name, text);
  }
  void WriteRequest(const std::string& name, const std::string& text) {
    testing::WriteFile(dir_ / ("queue/" + name + ".TMP"), text);
    fs::rename(dir_ / ("queue/" + name + ".TMP"), dir_ / ("queue/" + name + ".REQ"));
  }

  // The answer to request `name`, once it is there (taken away, as
  // ORVANEX.COM takes it); empty when none came in time.
  std::string Answer(const std::string& name) {
    const std::string path = dir_ / ("queue/" + name + ".ANS");
    for (int i = 0; i < 2000 && !testing::FileExists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!testing::FileExists(path)) return {};
    const std::string answer = testing::ReadFile(path);
    fs::remove(path);
    return answer;
  }

  // The log's texts that begin with "orvanex-bridge: ", without the time,
  // the folder and that beginning.
  std::vector<std::string> BridgeLog() const {
    std::vector<std::string> lines;
    if (!testing::FileExists(Log())) return lines;
    const std::string log = testing::ReadFile(Log());
    const std::string mark = " orvanex-bridge: ";
    for (std::size_t at = 0; (at = log.find(mark, at)) != std::string::npos;) {
      const std::size_t end = log.find_first_of("\r\n", at);
      lines.push_back(log.substr(at + mark.size(), end - at - mark.size()));
      at = end;
    }
    return lines;
  }

  TempDir dir_;
  host::Child bridge_;
};

std::string Header(const std::string& name, const std::string& end) {
  return "ORVANEX ANSWER " + name + "-0000ABCD\r\n" + end + "\r\n\r\n";
}

// The DOS name of the sample board's work folder on its drive C:.
const std::string kWork = "C:\\WORK\\";

// `text` with the board's folder, as given or in upper case (as the file
// list has it), written as BOARD, so that what two boards print about their
// own files compares.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return text;
}

std::string WithoutBoard(std::string text, const std::string& board) {
  for (const std::string& name : {board, Upper(board)}) {
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), "BOARD");
  }
  return text;
}

TEST_F(BridgeTest, PacketThenReplyModeLeaveWhatTheDoorRunDirectlyLeaves) {
  const std::string node = AddBoard("C");
  TempDir direct;
  CopySampleBoard(direct.Path());
  Start();
  const std::vector<std::pair<std::string, std::string>> directEnvironment = {
      {"ORVANEX_DRIVE_C", direct.Path()}, {"ORVANEX_CFG", direct / "BIN/orvanex.CFG"}};
  for (const std::string mode : {"packet", "reply"}) {
    std::vector<std::string> args = {kWork, kWork + "FILES.LST"};
    if (mode == "reply") args.push_back("/I");
    const testing::RunResult run =
        testing::RunProcess(ORVANEX_BINARY, args, direct / "NODE", directEnvironment);
    const std::string name = mode == "packet" ? "0000000A" : "0000000B";
    // The tail as DOS gives it: a leading blank, the board's words.
    const std::string work = kWork;
    Ask(name, node, " " + work + (mode == "packet" ? " " : "  ") + work + "FILES.LST" + (mode == "packet" ? "" : " /I"));
    EXPECT_EQ(WithoutBoard(Answer(name), Board("C")),
              Header(name, "END exit 0") + WithoutBoard(run.Stdout, direct.Path()))
        << mode;
    EXPECT_NE(run.Stdout.find(testing::kFarewell), std::string::npos);
  }
  const auto bridged = Snapshot(Board("C"));
  const auto ran = Snapshot(direct.Path());
  ASSERT_EQ(bridged.size(), ran.size());
  for (const auto& [name, file] : ran) {
    ASSERT_TRUE(bridged.count(name)) << name;
    EXPECT_EQ(WithoutBoard(bridged.at(name).first, Board("C")), WithoutBoard(file.first, direct.Path()))
        << name;
    // Files the door rewrites get the time of the run; the rest keep theirs.
    if (name != "WORK/CONTROL.DAT" && name != "WORK/FILES.LST" && name != "WORK/DOOR.ID" &&
        name != "WORK/DEMOBBS.MSG" && name != "NODE/USERS.SYS" && name != "NODE/ORVANEX.TXT") {
      EXPECT_EQ(bridged.at(name).second, file.second) << name;
    }
  }
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{});
}

TEST_F(BridgeTest, RefusesWhatItCannotServeAndSaysWhy) {
  AddBoard("C");
  const auto before = Snapshot(Board("C"));
  struct Case {
    std::string Name, Id, Reason;
  };
  const std::string nowhere = "C:\\PCB\\CNAMES.@@@";  // a file, not a folder
#ifdef _WIN32
  // Without its variable, D: is the Windows drive; a folder missing on a
  // mapped drive is not a folder either.
  const std::string outside = "C:\\NOWHERE";
  const std::string outsideReason =
      "node folder C:\\NOWHERE (" + Board("C") + "\\NOWHERE) is not a folder: ";
#else
  const std::string outside = "D:\\NODE";
  const std::string outsideReason =
      "node folder D:\\NODE is outside the mapped drives (ORVANEX_DRIVE_D is not set)";
#endif
  const Case cases[] = {
      {"0000000C", "0000000C-0000ABCD", outsideReason},
      {"0000000D", "0000000D", "not a request"},
      {"0000000E", "0000000E-0000ABCD", "node folder \"C:\\..\\NODE\" is not a DOS folder name"},
      {"0000000F", "0000000F-0000ABCD", "stale: written "},
      {"00000019", "00000019-0000ABCD", "node folder " + nowhere + " ("},
  };
  Ask("0000000C", outside, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  WriteRequest("0000000D", "garbage\r\n");
  Ask("0000000E", "C:\\..\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST");
  Ask("0000000F", "C:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST", "5");
  Ask("00000019", nowhere, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  testing::SetLocalTime(Queue() + "/0000000F.REQ", 2026, 1, 1, 9, 0);
  Start();
  for (const Case& c : cases) {
    const std::string answer = Answer(c.Name);
    const std::string head = "ORVANEX ANSWER " + c.Id + "\r\nREFUSED ";
    EXPECT_EQ(answer.substr(0, head.size()), head) << answer;
    EXPECT_NE(answer.find(c.Reason), std::string::npos) << answer;
    // ORVANEX.COM prints the one line after the header.
    const std::string console = answer.substr(answer.find("\r\n\r\n") + 4);
    EXPECT_EQ(console.substr(0, 16), "Orvanex bridge: ") << c.Name;
    EXPECT_EQ(console.find("\r\n"), console.size() - 2) << c.Name;
    const std::vector<std::string> log = BridgeLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find("refused ") == 0 && line.find(c.Name + ".REQ: ") != std::string::npos &&
             line.find(c.Reason) != std::string::npos;
    })) << c.Name;
  }
  EXPECT_EQ(Snapshot(Board("C")), before);
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{});
}

TEST_F(BridgeTest, RemovesOnlyLeftoversOlderThanTenMinutes) {
  // An answer no one took, a request its DOS side never finished, a half
  // written answer and a door's console, old and new; and files that are not
  // the queue's own, whatever their extension, which are never touched.
  const std::vector<std::string> foreign = {"NOTES.ANS", "NOTES.TXT", "REPORT.TMP", "0000001.OUT"};
  for (const char* name : {"00000011.ANS", "00000012.TMP", "00000015.ATM", "00000016.OUT",
                           "00000013.ANS", "00000014.TMP", "00000017.ATM", "00000018.OUT"}) {
    testing::WriteFile(Queue() + "/" + name, "x");
  }
  for (const std::string& name : foreign) testing::WriteFile(Queue() + "/" + name, "x");
  for (const char* name : {"00000011.ANS", "00000012.TMP", "00000015.ATM", "00000016.OUT"}) {
    testing::SetLocalTime(Queue() + "/" + name, 2026, 1, 1, 9, 0);
  }
  for (const std::string& name : foreign) testing::SetLocalTime(Queue() + "/" + name, 2026, 1, 1, 9, 0);
  Start();
  for (int i = 0; i < 500 && testing::FileExists(Queue() + "/00000016.OUT"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing::ListFolder(Queue()),
            (std::vector<std::string>{"0000001.OUT", "00000013.ANS", "00000014.TMP", "00000017.ATM",
                                      "00000018.OUT", "NOTES.ANS", "NOTES.TXT", "REPORT.TMP"}));
}

TEST_F(BridgeTest, TheDoorGetsTheTailAsDosGaveIt) {
  // A quote in a word, which a command line quoted for the C runtime would
  // have changed on its way to the door (that reads its command line raw).
  const std::string node = AddBoard("C");
  const std::string work = kWork;
  const std::string quoted = work + "\"\\";  // short: a DOS name has at most 64 bytes
  Ask("00000043", node, " " + quoted + "  " + work + "FILES.LST");
  Start();
  const std::string answer = Answer("00000043");
  EXPECT_NE(answer.find("Reading "), std::string::npos) << answer;
  // The door names its files in upper case (on Windows the board's folder too).
  EXPECT_NE(Upper(answer).find(" " + Upper(quoted) + "DOOR.ID ..."), std::string::npos) << answer;
}

TEST_F(BridgeTest, RunsANodeOnceAtATimeByWhateverNameItsFolderIsGiven) {
  const std::string node = AddBoard("C");
#ifdef _WIN32
  // The same folder as drive D:, in another case, with the dot Windows drops
  // at the end.
  SetVariable("ORVANEX_DRIVE_D", Board("C") + "\\");
  const std::string other = "D:\\node.";
#else
  // The same folder through a link, as drive D:.
  fs::create_directory_symlink(Board("C"), dir_ / "link");
  SetVariable("ORVANEX_DRIVE_D", dir_ / "link");
  const std::string other = "D:\\NODE";
#endif
  const std::string work = kWork;
  Ask("00000041", node, " " + work + " " + work + "FILES.LST");
  Ask("00000042", other, " " + work + " " + work + "FILES.LST");
  Start();
  for (const std::string name : {"00000041", "00000042"}) {
    const std::string answer = Answer(name);
    EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
  }
  const std::vector<std::string> log = BridgeLog();
  const auto at = [&](const std::string& begin) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& text) { return text.find(begin) == 0; }) -
           log.begin();
  };
  EXPECT_LT(at("00000041.ANS: exit 0"), at("00000042.REQ from " + other + ":"));
  EXPECT_LT(at("00000042.REQ from " + other + ":"), static_cast<std::ptrdiff_t>(log.size()));
}

TEST_F(BridgeTest, ServesTwoNodesAtOnceAndEachNodeOneRequestAtATime) {
  const std::string nodeC = AddBoard("C");
  const std::string nodeD = AddBoard("D");
  // Both nodes ask before the bridge looks: it starts both doors together.
  // Node C asks twice: its second request waits for the first to end.
  Ask("00000001", nodeC, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  Ask("00000002", nodeC, " C:\\WORK\\ C:\\WORK\\FILES.LST /I");
  Ask("00000003", nodeD, " D:\\WORK\\ D:\\WORK\\FILES.LST");
  Start();
  for (const std::string name : {"00000001", "00000002", "00000003"}) {
    const std::string answer = Answer(name);
    EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0"));
    EXPECT_NE(answer.find(testing::kFarewell), std::string::npos) << answer;
    const std::string work = name == "00000003" ? "D:\\WORK\\DOOR.ID" : "C:\\WORK\\";
    EXPECT_NE(answer.find(work), std::string::npos) << answer;
  }
  const std::vector<std::string> log = BridgeLog();
  const auto at = [&](const std::string& begin) {
    const auto line = std::find_if(log.begin(), log.end(),
                                   [&](const std::string& text) { return text.find(begin) == 0; });
    EXPECT_NE(line, log.end()) << begin;
    return line - log.begin();
  };
  // Both nodes' doors were started before either was answered; node C's
  // second request only after its first was answered.
  EXPECT_LT(at("00000001.REQ from " + nodeC + ": orvanex C:"), at("00000001.ANS: exit 0"));
  EXPECT_LT(at("00000003.REQ from " + nodeD + ": orvanex D:"), at("00000001.ANS: exit 0"));
  EXPECT_LT(at("00000001.REQ from"), at("00000003.ANS: exit 0"));
  EXPECT_LT(at("00000003.REQ from"), at("00000003.ANS: exit 0"));
  EXPECT_LT(at("00000001.ANS: exit 0"), at("00000002.REQ from " + nodeC + ": orvanex C:"));
  EXPECT_LT(at("00000002.REQ from"), at("00000002.ANS: exit 0"));
  EXPECT_EQ(log.size(), 7u);
}

#ifndef _WIN32

// The bridge started beside the test build of the door, which stops before
// it opens USERS.SYS until the test removes the marker this gives.
std::string StartBesideAPausingDoor(BridgeTest& test) {
  const fs::path bin = test.dir_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile, bin / kBridgeFile);
  fs::copy_file(ORVANEX_FAULTY_BINARY, bin / "orvanex");
  SetVariable("ORVANEX_FAULTS", "pause:USERS.SYS");
  test.Start((bin / kBridgeFile).string());
  return test.Board("C") + "/NODE/USERS.SYS.pause";
}

bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 1000 && !testing::FileExists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testing::FileExists(path);
}

TEST_F(BridgeTest, ADoorRunningWhenTheStopComesEndsAndIsAnswered) {
  const std::string node = AddBoard("C");
  const std::string marker = StartBesideAPausingDoor(*this);
  Ask("00000021", node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  ASSERT_TRUE(AppearsSoon(marker)) << "the door never ran";
  // The stop as Ctrl-C in a terminal sends it: to the bridge's whole group.
  ASSERT_EQ(::kill(-static_cast<pid_t>(bridge_.Handle), SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::remove(marker);
  const std::string answer = Answer("00000021");
  EXPECT_EQ(answer.substr(0, Header("00000021", "END exit 0").size()), Header("00000021", "END exit 0"))
      << answer;
  EXPECT_NE(answer.find(testing::kFarewell), std::string::npos) << answer;
  std::optional<int> code;
  for (int i = 0; i < 1000 && !(code = host::ChildEnded(bridge_)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(code, 0);
  const std::vector<std::string> log = BridgeLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "00000021.ANS: exit 0");
  EXPECT_EQ(log.back(), "stopped");
}

TEST_F(BridgeTest, AConsoleThatCannotBeReadIsSaidNotTakenForAShortOne) {
  const std::string node = AddBoard("C");
  const std::string marker = StartBesideAPausingDoor(*this);
  Ask("00000022", node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  ASSERT_TRUE(AppearsSoon(marker)) << "the door never ran";
  // The door's console goes on into the file it has open; the bridge finds a
  // folder in its place.
  const std::string capture = Queue() + "/00000022.OUT";
  fs::remove(capture);
  fs::create_directory(capture);
  fs::remove(marker);
  const std::string answer = Answer("00000022");
  fs::remove(capture);
  EXPECT_EQ(answer.substr(0, Header("00000022", "END exit 0").size() - 4),
            "ORVANEX ANSWER 00000022-0000ABCD\r\nEND exit 0");
  EXPECT_NE(answer.find("\r\n\r\nOrvanex bridge: the door ran (exit 0) but its console could not be read: "),
            std::string::npos)
      << answer;
  EXPECT_EQ(answer.find(testing::kFarewell), std::string::npos) << answer;
  Stop();
  const std::vector<std::string> log = BridgeLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
    return line.find("cannot read the door's console " + capture + " (exit 0): ") == 0;
  })) << testing::ReadFile(Log());
}

TEST_F(BridgeTest, SaysOnceThatARequestCannotBeRead) {
  fs::create_directory(Queue() + "/00000023.REQ");
  Start();
  // Each change of the queue has the bridge look at every request again.
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    testing::WriteFile(Queue() + "/NOTES.TXT", "x");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Stop(), 0);
  const std::vector<std::string> log = BridgeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
              return line.find("cannot read the request " + Queue() + "/00000023.REQ: ") == 0;
            }),
            1)
      << testing::ReadFile(Log());
}

TEST_F(BridgeTest, TheDoorWritesTheBridgesLogThoughItIsNamedRelative) {
  const std::string node = AddBoard("C");
  SetVariable("ORVANEX_LOG", "bridge.log");  // the bridge runs in dir_, the door in its node
  Start();
  Ask("00000024", node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  const std::string answer = Answer("00000024");
  EXPECT_EQ(answer.substr(0, Header("00000024", "END exit 0").size()), Header("00000024", "END exit 0"));
  EXPECT_EQ(Stop(), 0);
  EXPECT_FALSE(testing::FileExists(Board("C") + "/NODE/bridge.log"));
  const std::string log = testing::ReadFile(Log());
  const std::size_t taken = log.find("orvanex-bridge: 00000024.REQ from");
  const std::size_t answered = log.find("orvanex-bridge: 00000024.ANS: exit 0");
  ASSERT_NE(answered, std::string::npos) << log;
  // The door's own lines, written from its node's folder, between the two.
  EXPECT_NE(log.substr(taken, answered - taken).find(" " + Board("C") + "/NODE "), std::string::npos) << log;
}

TEST_F(BridgeTest, RefusesALogNamedAsADosName) {
  AddBoard("C");
  SetVariable("ORVANEX_LOG", "C:\\LOG");
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(testing::ListFolder(dir_.Path()), (std::vector<std::string>{"C", "bridge.out", "queue"}));
}

TEST_F(BridgeTest, SaysOnceThatTheQueueFolderVanished) {
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  fs::remove(Queue());
  // Looked at when the watch ends, and again at the next look of every two seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  EXPECT_EQ(Stop(), 0);
  const std::vector<std::string> log = BridgeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
              return line.find("cannot list the queue folder " + Queue() + ": ") == 0;
            }),
            1)
      << testing::ReadFile(Log());
}

TEST_F(BridgeTest, EndsCleanlyOnSigterm) {
  Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(BridgeLog(), (std::vector<std::string>{"serving " + Queue(), "stopped"}));
}
#endif

}  // namespace
}  // namespace orvanex
