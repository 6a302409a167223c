// orvanex-bridge as a process on a queue folder, with this test standing
// where ORVANEX.COM stands: a request written under a temporary name and
// renamed, and the answer waited for.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bridge/request.h"
#include "bridge/serve.h"
#include "platform/process.h"
#include "support/board_runner.h"
#include "util/version.h"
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

// The stamp of the tests' requests.
constexpr const char* kStamp = "0000ABCD";

// The test's door: a shell script that says its words and where it ran, and
// does what its first word asks: "pause" waits until the file "paused" of
// its folder is removed, "stderr" writes a line there, "signal" ends on
// SIGTERM, "big" prints more than an answer carries.
constexpr const char* kFakeDoor = R"(#!/bin/sh
echo "ran in $(pwd):$*"
echo "$*" >>runs
case "$1" in
  pause) : >paused; while [ -e paused ]; do sleep 0.02; done ;;
  stderr) echo "a line for the sysop" >&2 ;;
  signal) kill -TERM $$ ;;
  big) head -c 1572864 /dev/zero | tr '\0' x ;;
esac
)";

// The bridge on a queue folder of its own, stopped at the end of the test.
class BridgeTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(dir_ / "queue");
    // The bridge serves only where a drive is mapped.
    SetVariable("ORVANEX_DRIVE_C", Board("C"));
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
  std::string InQueue(const std::string& name) const { return dir_ / ("queue/" + name); }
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
    host::Started started = host::StartProgram(host::HostPath(program), host::CommandLine{{Queue()}, {}},
                                               host::HostPath(dir_.Path()), nullptr);
    ASSERT_TRUE(started.Io) << "step " << static_cast<int>(started.FailedAt) << ", error " << started.Io.Error;
    bridge_ = std::move(started.Process);
  }

  // The bridge's standard error so far.
  std::string Errors() const { return host::ReadCaptured(bridge_.Errors, 1 << 20).ValueOr({}).Bytes; }

  // Waits for the bridge's end; its exit code, none when it did not end.
  std::optional<int> Ended() {
    for (int i = 0; i < 1000; ++i) {
      if (const std::optional<host::ChildEnd> end = host::ChildEnded(bridge_)) return end->Code;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Stops the bridge as a service manager does; its exit code. One that has
  // not ended ten seconds after the stop is killed, as the service manager
  // does when its time is up, so that no test leaves a bridge running.
  std::optional<int> Stop() {
    if (!bridge_.IsRunning()) return std::nullopt;
#ifdef _WIN32
    ::TerminateProcess(reinterpret_cast<HANDLE>(bridge_.Handle), 0);
#else
    ::kill(static_cast<pid_t>(bridge_.Handle), SIGTERM);
#endif
    if (const std::optional<int> code = Ended()) return code;
#ifndef _WIN32
    ::kill(static_cast<pid_t>(bridge_.Handle), SIGKILL);
    while (!host::ChildEnded(bridge_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
#endif
    return std::nullopt;
  }

  // Writes a request as ORVANEX.COM does: NAME.WAI first, then the request
  // whole under NAME.TMP, renamed NAME.REQ. Gives NAME.
  std::string Ask(const std::string& folder, const std::string& tail, const std::string& wait = "60",
                  const std::string& stamp = kStamp) {
    const std::string name = bridge::StemOfFolder(folder);
    const std::string id = name + "-" + stamp;
    testing::WriteFile(InQueue(name + ".WAI"), bridge::WaitingText(id));
    WriteRequest(name, "ORVANEX REQUEST\r\nID " + id + "\r\nWAIT " + wait + "\r\nFOLDER " + folder +
                           "\r\nTAIL" + tail + "\r\n");
    return name;
  }
  void WriteRequest(const std::string& name, const std::string& text) {
    testing::WriteFile(InQueue(name + ".TMP"), text);
    fs::rename(InQueue(name + ".TMP"), InQueue(name + ".REQ"));
  }

  // The answer to request `name`, once it is there (taken away, as
  // ORVANEX.COM takes it, with its waiting mark); empty when none came in time.
  std::string Answer(const std::string& name) {
    const std::string path = InQueue(name + ".ANS");
    for (int i = 0; i < 2000 && !testing::FileExists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!testing::FileExists(path)) return {};
    const std::string answer = testing::ReadFile(path);
    fs::remove(path);
    fs::remove(InQueue(name + ".WAI"));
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

  // True once a line of the bridge's log begins with `begin` (or, when
  // `anywhere`, holds it).
  bool Logged(const std::string& begin, bool anywhere = false) {
    for (int i = 0; i < 1000; ++i) {
      const std::vector<std::string> log = BridgeLog();
      if (std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            const std::size_t at = line.find(begin);
            return anywhere ? at != std::string::npos : at == 0;
          })) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

#ifndef _WIN32
  // Starts the bridge beside the test's door (kFakeDoor) instead of the real one.
  void StartBesideTheTestsDoor() {
    const fs::path bin = dir_ / "fake";
    fs::create_directories(bin);
    testing::InstallProgram((fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string(),
                            (bin / kBridgeFile).string());
    testing::WriteFile((bin / "orvanex").string(), kFakeDoor);
    fs::permissions(bin / "orvanex", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    Start((bin / kBridgeFile).string());
  }

  // Writes a request the bridge refuses (it is none), owned by `owner` when
  // given, and waits for its answer. Its name sorts after every other request
  // of the tests and it is the newest, so that the bridge looks at it last:
  // once it is answered, the bridge has looked at every request written
  // before it. True when the answer came.
  bool ProbeAnswered(std::optional<uid_t> owner = std::nullopt) {
    const std::string probe = "FFFFFFFF";
    testing::WriteFile(InQueue(probe + ".TMP"), "not a request\r\n");
    if (owner && ::chown(InQueue(probe + ".TMP").c_str(), *owner, *owner) != 0) return false;
    fs::rename(InQueue(probe + ".TMP"), InQueue(probe + ".REQ"));
    return Answer(probe).find("\r\nREFUSED ") != std::string::npos;
  }
#endif

  TempDir dir_;
  host::Child bridge_;
};

// Makes the file's last change `seconds` older.
void MakeOlder(const std::string& path, int seconds) {
  fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(seconds));
}

std::string Header(const std::string& name, const std::string& end) {
  return "ORVANEX ANSWER " + name + "-" + kStamp + "\r\n" + end + "\r\n\r\n";
}

// The DOS name of a board's work folder on its drive C:.
std::string WorkFolder(const std::string&) { return "C:\\WORK\\"; }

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
    std::vector<std::string> args = {WorkFolder(direct.Path()), WorkFolder(direct.Path()) + "FILES.LST"};
    if (mode == "reply") args.push_back("/I");
    const testing::RunResult run =
        testing::RunProcess(ORVANEX_BINARY, args, direct / "NODE", directEnvironment);
    // The tail as DOS gives it: a leading blank, the board's words.
    const std::string work = WorkFolder(Board("C"));
    const std::string name =
        Ask(node, " " + work + (mode == "packet" ? " " : "  ") + work + "FILES.LST" + (mode == "packet" ? "" : " /I"));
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
  // Nothing of the requests is left, and no lock of a node's but the bridge's own.
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{"BRIDGE.LCK"});
#ifndef _WIN32
  // Stopped (not killed, as the test does on Windows), the bridge takes its lock along.
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{});
#endif
}

TEST_F(BridgeTest, RefusesWhatItCannotServeAndSaysWhy) {
  AddBoard("C");
  const auto before = Snapshot(Board("C"));
  const std::string nowhere = "C:\\PCB\\CNAMES.@@@";  // a file, not a folder
#ifdef _WIN32
  // Without its variable, D: is the Windows drive; a folder missing on a
  // mapped drive is not a folder either.
  const std::string outside = "C:\\NOWHERE";
  const std::string outsideReason = "node folder C:\\NOWHERE (" + Board("C") + "\\NOWHERE) is not a folder: ";
#else
  const std::string outside = "D:\\NODE";
  const std::string outsideReason =
      "node folder D:\\NODE is outside the mapped drives (ORVANEX_DRIVE_D is not set)";
#endif
  struct Case {
    std::string Name, Id, Reason;
  };
  std::vector<Case> cases;
  const auto ask = [&](const std::string& folder, const std::string& wait, const std::string& reason) {
    const std::string name = Ask(folder, " C:\\WORK\\ C:\\WORK\\FILES.LST", wait);
    cases.push_back({name, name + "-" + kStamp, reason});
    return name;
  };
  ask(outside, "60", outsideReason);
  ask("C:\\..\\NODE", "60", "node folder \"C:\\..\\NODE\" is not a DOS folder name");
  const std::string stale = ask("C:\\NODE", "5", "stale: written ");
  testing::SetLocalTime(InQueue(stale + ".REQ"), 2026, 1, 1, 9, 0);
  ask(nowhere, "60", "node folder " + nowhere + " (");
  // A request named for another folder than its own: ORVANEX.COM names each
  // node's requests by its folder, and only so is each node one name.
  const std::string misnamed = bridge::StemOfFolder("C:\\OTHER");
  const std::string misnamedId = misnamed + "-" + kStamp;
  testing::WriteFile(InQueue(misnamed + ".WAI"), bridge::WaitingText(misnamedId));
  WriteRequest(misnamed, "ORVANEX REQUEST\r\nID " + misnamedId +
                             "\r\nWAIT 60\r\nFOLDER C:\\NODE\r\nTAIL C:\\WORK\\ C:\\WORK\\FILES.LST\r\n");
  cases.push_back({misnamed, misnamedId, "named " + misnamed + ".REQ, not 22236C76.REQ as the requests of "});
  WriteRequest("0000000D", "garbage\r\n");
  cases.push_back({"0000000D", "0000000D", "not a request"});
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
    ASSERT_TRUE(Logged(c.Name + ".REQ: ", true)) << c.Name;
    const std::vector<std::string> log = BridgeLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find("refused ") == 0 && line.find(c.Name + ".REQ: ") != std::string::npos &&
             line.find(c.Reason) != std::string::npos;
    })) << c.Name;
  }
  EXPECT_EQ(Snapshot(Board("C")), before);
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{"BRIDGE.LCK"});
}

TEST_F(BridgeTest, RemovesOnlyLeftoversOlderThanTenMinutes) {
  // An answer no one took, a request its DOS side never finished, a half
  // written answer, an older bridge's door console and the waiting mark of a
  // DOS side that ended, old and new; and files that are not the queue's
  // own, whatever their extension, which are never touched.
  const std::vector<std::string> foreign = {"NOTES.ANS", "NOTES.TXT", "REPORT.TMP", "0000001.OUT"};
  const std::vector<std::string> old = {"00000011.ANS", "00000012.TMP", "00000015.ATM", "00000016.OUT",
                                        "00000019.WAI"};
  const std::vector<std::string> recent = {"00000013.ANS", "00000014.TMP", "00000017.ATM", "00000018.OUT",
                                           "0000001A.WAI"};
  for (const auto* names : {&old, &recent, &foreign}) {
    for (const std::string& name : *names) testing::WriteFile(InQueue(name), "x");
  }
  for (const auto* names : {&old, &foreign}) {
    for (const std::string& name : *names) testing::SetLocalTime(InQueue(name), 2026, 1, 1, 9, 0);
  }
  Start();
  for (int i = 0; i < 500 && testing::FileExists(InQueue("00000019.WAI")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing::ListFolder(Queue()),
            (std::vector<std::string>{"0000001.OUT", "00000013.ANS", "00000014.TMP", "00000017.ATM",
                                      "00000018.OUT", "0000001A.WAI", "BRIDGE.LCK", "NOTES.ANS", "NOTES.TXT",
                                      "REPORT.TMP"}));
}

TEST_F(BridgeTest, TheDoorGetsTheTailAsDosGaveIt) {
  // A quote in a word, which a command line quoted for the C runtime would
  // have changed on its way to the door (that reads its command line raw).
  const std::string node = AddBoard("C");
  const std::string work = WorkFolder(Board("C"));
  const std::string quoted = work + "\"\\";  // short: a DOS name has at most 64 bytes
  const std::string name = Ask(node, " " + quoted + "  " + work + "FILES.LST");
  Start();
  const std::string answer = Answer(name);
  EXPECT_NE(answer.find("Reading "), std::string::npos) << answer;
  // The door names its files in upper case (on Windows the board's folder too).
  EXPECT_NE(Upper(answer).find(" " + Upper(quoted) + "DOOR.ID ..."), std::string::npos) << answer;
}

TEST_F(BridgeTest, TheDoorsOwnHelpSwitchPasses) {
  const std::string node = AddBoard("C");
  const std::string name = Ask(node, " /?");
  Start();
  const std::string answer = Answer(name);
  EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
  EXPECT_NE(answer.find("orvanex"), std::string::npos) << answer;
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
  const std::string work = WorkFolder(Board("C"));
  const std::string first = Ask(node, " " + work + " " + work + "FILES.LST");
  const std::string second = Ask(other, " " + work + " " + work + "FILES.LST");
  MakeOlder(InQueue(first + ".REQ"), 10);  // the older is served first
  Start();
  for (const std::string& name : {first, second}) {
    const std::string answer = Answer(name);
    EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
  }
  const std::vector<std::string> log = BridgeLog();
  const auto at = [&](const std::string& begin) {
    return std::find_if(log.begin(), log.end(), [&](const std::string& text) { return text.find(begin) == 0; }) -
           log.begin();
  };
  EXPECT_LT(at(first + ".ANS: exit 0"), at(second + ".REQ from " + other + ":"));
  EXPECT_LT(at(second + ".REQ from " + other + ":"), static_cast<std::ptrdiff_t>(log.size()));
}

TEST_F(BridgeTest, MakesNoFileThroughANameItFindsInItsWay) {
  // Links at the names the bridge writes, to a file of the host's: it is
  // neither written nor changed, whatever the request.
  AddBoard("C");
  const std::string target = dir_ / "host-file";
#ifdef _WIN32
  // Symbolic links want a right a test does not have on Windows.
  const std::vector<std::string> kinds = {"hard"};
#else
  const std::vector<std::string> kinds = {"symbolic", "hard"};
#endif
  for (const std::string& kind : kinds) {
    for (const std::string extension : {".ATM", ".RUN"}) {
      testing::WriteFile(target, "the host's own");
#ifndef _WIN32
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
#endif
      const std::string name = bridge::StemOfFolder("C:\\NOWHERE");
      const std::string link = InQueue(name + extension);
      if (kind == "symbolic") {
        fs::create_symlink(target, link);
      } else {
        fs::create_hard_link(target, link);
      }
      Ask("C:\\NOWHERE", " C:\\WORK\\ C:\\WORK\\FILES.LST");
      if (!bridge_.IsRunning()) Start();
      const std::string answer = Answer(name);
      EXPECT_NE(answer.find("REFUSED node folder C:\\NOWHERE"), std::string::npos) << kind << extension << answer;
      EXPECT_EQ(testing::ReadFile(target), "the host's own") << kind << extension;
#ifndef _WIN32
      EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write)
          << kind << extension;
#endif
      fs::remove(link);
      fs::remove(target);
    }
  }
#ifndef _WIN32
  // A link at a name of a node's lock file is not used: the node's lock is
  // held on its folder itself, and the request is served.
  struct stat folder;
  ASSERT_EQ(::stat((Board("C") + "/NODE").c_str(), &folder), 0);
  const std::string node = bridge::StemOfFolder(std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino));
  testing::WriteFile(target, "the host's own");
  fs::create_symlink(target, InQueue(node + ".LCK"));
  const std::string name = Ask("C:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST");
  EXPECT_NE(Answer(name).find(testing::kFarewell), std::string::npos);
  EXPECT_EQ(testing::ReadFile(target), "the host's own");
#endif
}

// The process id of a child, as the bridge says its own.
long ProcessIdOf(const host::Child& child) {
#ifdef _WIN32
  return static_cast<long>(::GetProcessId(reinterpret_cast<HANDLE>(child.Handle)));
#else
  return static_cast<long>(child.Handle);
#endif
}

TEST_F(BridgeTest, OneBridgeAQueue) {
  const std::string node = AddBoard("C");
  const std::string work = WorkFolder(Board("C"));
  Start();
  ASSERT_TRUE(Logged("serving "));
  const std::string name = Ask(node, " " + work + " " + work + "FILES.LST");
  // The second one ends at once, saying which bridge serves the queue.
  const testing::RunResult second = testing::RunProcess(
      (fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string(), {Queue()}, dir_.Path(),
      {{"ORVANEX_DRIVE_C", Board("C")}, {"ORVANEX_CFG", dir_ / "C/BIN/orvanex.CFG"}});
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_EQ(second.Stderr.rfind("orvanex-bridge: the queue folder " + Queue() +
                                    " is served by another bridge (process " +
                                    std::to_string(ProcessIdOf(bridge_)) + ", since ",
                                0),
            0u)
      << second.Stderr;
  EXPECT_EQ(std::count(second.Stderr.begin(), second.Stderr.end(), '\n'), 1);
  EXPECT_NE(Answer(name).find(testing::kFarewell), std::string::npos);
}

#ifndef _WIN32
TEST_F(BridgeTest, ServesTwoNodesAtOnceAndANodeOnlyWhenItsDoorEnded) {
  const std::string nodeC = AddBoard("C");
  const std::string nodeD = AddBoard("D");
  fs::create_directory_symlink(Board("C"), dir_ / "link");
  SetVariable("ORVANEX_DRIVE_E", dir_ / "link");
  // Both nodes ask before the bridge looks: it starts both doors together.
  // Node C asks twice, by two names: its second request waits for the first.
  const std::string c1 = Ask(nodeC, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  const std::string c2 = Ask("E:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST /I");
  const std::string d = Ask(nodeD, " D:\\WORK\\ D:\\WORK\\FILES.LST");
  MakeOlder(InQueue(c1 + ".REQ"), 10);
  Start();
  for (const std::string& name : {c1, c2, d}) {
    const std::string answer = Answer(name);
    EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0"));
    EXPECT_NE(answer.find(testing::kFarewell), std::string::npos) << answer;
    const std::string work = name == d ? "D:\\WORK\\DOOR.ID" : "C:\\WORK\\";
    EXPECT_NE(answer.find(work), std::string::npos) << answer;
  }
  SetVariable("ORVANEX_DRIVE_E", "");
  const std::vector<std::string> log = BridgeLog();
  const auto at = [&](const std::string& begin) {
    const auto line = std::find_if(log.begin(), log.end(),
                                   [&](const std::string& text) { return text.find(begin) == 0; });
    EXPECT_NE(line, log.end()) << begin;
    return line - log.begin();
  };
  // Both nodes' doors were started before either was answered; node C's
  // second request only after its first was answered.
  EXPECT_LT(at(c1 + ".REQ from " + nodeC + ": orvanex C:"), at(c1 + ".ANS: exit 0"));
  EXPECT_LT(at(d + ".REQ from " + nodeD + ": orvanex D:"), at(c1 + ".ANS: exit 0"));
  EXPECT_LT(at(c1 + ".REQ from"), at(d + ".ANS: exit 0"));
  EXPECT_LT(at(d + ".REQ from"), at(d + ".ANS: exit 0"));
  EXPECT_LT(at(c1 + ".ANS: exit 0"), at(c2 + ".REQ from E:\\NODE: orvanex C:"));
  EXPECT_LT(at(c2 + ".REQ from"), at(c2 + ".ANS: exit 0"));
}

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

TEST_F(BridgeTest, AStopOrAHangUpReachesNoRunningDoorWhichEndsAndIsAnswered) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    const std::string node = AddBoard("C");
    const std::string marker = StartBesideAPausingDoor(*this);
    const std::string name = Ask(node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
    ASSERT_TRUE(AppearsSoon(marker)) << "the door never ran";
    // The stop as Ctrl-C in a terminal sends it: to the bridge's whole group.
    ASSERT_EQ(::kill(-static_cast<pid_t>(bridge_.Handle), signal), 0);
    ASSERT_TRUE(Logged("")) << "no log";
    fs::remove(marker);
    const std::string answer = Answer(name);
    EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
    EXPECT_NE(answer.find(testing::kFarewell), std::string::npos) << answer;
    EXPECT_EQ(Ended(), 0);
    const std::vector<std::string> log = BridgeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], name + ".ANS: exit 0");
    EXPECT_EQ(log.back(), "stopped");
    fs::remove_all(dir_ / "bin");
    fs::remove_all(Board("C"));
    fs::remove(Log());
  }
}

TEST_F(BridgeTest, TheDoorsConsoleAndErrorsPassThroughNoNameOfTheQueue) {
  const std::string node = AddBoard("C");
  const std::string marker = StartBesideAPausingDoor(*this);
  const std::string name = Ask(node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  ASSERT_TRUE(AppearsSoon(marker)) << "the door never ran";
  // While the door runs the queue holds the request taken, its caller's
  // mark and the bridge's lock (the node's lock is on its folder itself):
  // nothing a queue writer could swap for the console.
  EXPECT_EQ(testing::ListFolder(Queue()), (std::vector<std::string>{name + ".RUN", name + ".WAI", "BRIDGE.LCK"}));
  // A link put where an older bridge kept the console is never read.
  testing::WriteFile(dir_ / "secret", "secret");
  fs::create_symlink(dir_ / "secret", InQueue(name + ".OUT"));
  fs::remove(marker);
  const std::string answer = Answer(name);
  EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
  EXPECT_NE(answer.find(testing::kFarewell), std::string::npos) << answer;
  EXPECT_EQ(answer.find("secret"), std::string::npos) << answer;
}


TEST_F(BridgeTest, AFifoAHugeFileOrALinkAsARequestHoldsNoOtherNode) {
  const std::string node = AddBoard("C");
  ASSERT_EQ(::mkfifo(InQueue("0000FF01.REQ").c_str(), 0666), 0);
  {
    // A request of a gigabyte, of which no byte is on the disk.
    std::ofstream huge(InQueue("0000FF02.REQ"), std::ios::binary);
    huge.seekp((1LL << 30) - 1);
    huge.put('x');
  }
  testing::WriteFile(dir_ / "secret", "ORVANEX REQUEST\r\n");
  fs::create_symlink(dir_ / "secret", InQueue("0000FF03.REQ"));
  Start();
  const std::string name = Ask(node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  const std::string answer = Answer(name);
  EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0")) << answer;
  EXPECT_NE(Answer("0000FF02").find("REFUSED too long: more than 512 bytes"), std::string::npos);
  ASSERT_TRUE(Logged("left " + InQueue("0000FF01.REQ") + " as it is: not a regular file"));
  ASSERT_TRUE(Logged("left " + InQueue("0000FF03.REQ") + " as it is: not a regular file"));
  EXPECT_EQ(Stop(), 0);
  EXPECT_TRUE(fs::is_fifo(InQueue("0000FF01.REQ")));
  EXPECT_TRUE(fs::is_symlink(InQueue("0000FF03.REQ")));
}

TEST_F(BridgeTest, RunsOnlyForACallerWhoStillWaits) {
  AddBoard("C");
  StartBesideTheTestsDoor();
  struct Case {
    std::string What;
    std::string Mark;  // the bytes of NAME.WAI, "-" for none
    bool Old;          // last written a minute ago
    std::string Reason;
  };
  const std::string name = bridge::StemOfFolder("C:\\NODE");
  const std::string id = name + "-" + kStamp;
  const Case cases[] = {
      {"no mark", "-", false, "its caller no longer waits (" + name + ".WAI: "},
      {"another's", bridge::WaitingText(name + "-00000001"), false, "is another request's"},
      {"old", bridge::WaitingText(id), true, "last written "},
  };
  for (const Case& c : cases) {
    Ask("C:\\NODE", " run");
    fs::remove(InQueue(name + ".WAI"));
    if (c.Mark != "-") testing::WriteFile(InQueue(name + ".WAI"), c.Mark);
    if (c.Old) testing::SetLocalTime(InQueue(name + ".WAI"), 2026, 1, 1, 9, 0);
    // Taken only now: the request was written whole with no mark beside it.
    fs::rename(InQueue(name + ".REQ"), InQueue(name + ".TMP"));
    fs::rename(InQueue(name + ".TMP"), InQueue(name + ".REQ"));
    const std::string answer = Answer(name);
    EXPECT_NE(answer.find("REFUSED its caller no longer waits ("), std::string::npos) << c.What << answer;
    EXPECT_NE(answer.find(c.Reason), std::string::npos) << c.What << answer;
  }
  EXPECT_FALSE(testing::FileExists(Board("C") + "/NODE/runs"));
  // And for one who waits, it runs.
  Ask("C:\\NODE", " run");
  EXPECT_EQ(Answer(name), Header(name, "END exit 0") + "ran in " + Board("C") + "/NODE:run\n");
}

TEST_F(BridgeTest, ARequestTakenBackNeverRunsAndTheOneAfterItRunsAsWritten) {
  // As ORVANEX.COM at the end of its wait: the request deleted, which fails
  // only when the bridge took it; then the next run's request, by the same
  // name. Whatever the bridge was doing, the answer is the last request's.
  AddBoard("C");
  StartBesideTheTestsDoor();
  const std::string name = bridge::StemOfFolder("C:\\NODE");
  int takenBack = 0;
  for (int round = 0; round < 40; ++round) {
    const std::string first = "first" + std::to_string(round);
    Ask("C:\\NODE", " " + first, "60", "000000A" + std::to_string(round % 10));
    const bool back = fs::remove(InQueue(name + ".REQ"));
    takenBack += back ? 1 : 0;
    if (!back) {  // the bridge took it: its answer comes, for that request
      const std::string answer = Answer(name);
      EXPECT_NE(answer.find(":" + first + "\n"), std::string::npos) << answer;
    }
    const std::string second = "second" + std::to_string(round);
    Ask("C:\\NODE", " " + second);
    EXPECT_EQ(Answer(name), Header(name, "END exit 0") + "ran in " + Board("C") + "/NODE:" + second + "\n");
  }
  // Every request taken back never ran.
  const std::string runs = testing::ReadFile(Board("C") + "/NODE/runs");
  EXPECT_EQ(static_cast<int>(std::count(runs.begin(), runs.end(), '\n')), 80 - takenBack) << runs;
}

TEST_F(BridgeTest, TheDoorsErrorsSignalAndLongConsoleAreSaid) {
  AddBoard("C");
  StartBesideTheTestsDoor();
  const std::string name = bridge::StemOfFolder("C:\\NODE");
  Ask("C:\\NODE", " stderr");
  EXPECT_EQ(Answer(name), Header(name, "END exit 0") + "ran in " + Board("C") + "/NODE:stderr\n");
  EXPECT_TRUE(Logged("C:\\NODE: a line for the sysop"));
  EXPECT_NE(Errors().find("orvanex-bridge: C:\\NODE: a line for the sysop\n"), std::string::npos) << Errors();

  Ask("C:\\NODE", " signal");
  EXPECT_EQ(Answer(name), Header(name, "END signal 15") + "ran in " + Board("C") +
                              "/NODE:signal\nOrvanex bridge: the door was stopped (signal 15) before it ended.\r\n");
  EXPECT_TRUE(Logged(name + ".ANS: exit 143 (stopped by signal 15)"));

  Ask("C:\\NODE", " big");
  const std::string answer = Answer(name);
  const std::string head = Header(name, "END exit 0");
  const std::string cut = "\r\nOrvanex bridge: the door's console was cut at 1048576 bytes.\r\n";
  ASSERT_EQ(answer.size(), head.size() + bridge::kMaxConsoleBytes + cut.size());
  EXPECT_EQ(answer.substr(answer.size() - cut.size()), cut);
  EXPECT_TRUE(Logged("the door's console for C:\\NODE was cut at 1048576 bytes"));
}

TEST_F(BridgeTest, RunsAtMostItsNumberOfDoorsAndTheRestInTurn) {
  // One folder more than doors may run; each door waits until its folder's
  // "paused" is removed.
  SetVariable("ORVANEX_DRIVE_C", Board("C"));
  const std::size_t nodes = bridge::kMaxDoors + 1;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < nodes; ++i) {
    fs::create_directories(Board("C") + "/N" + std::to_string(i));
    names.push_back(Ask("C:\\N" + std::to_string(i), " pause"));
  }
  StartBesideTheTestsDoor();
  const auto paused = [&] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < nodes; ++i) count += testing::FileExists(Board("C") + "/N" + std::to_string(i) + "/paused");
    return count;
  };
  for (int i = 0; i < 1000 && paused() < bridge::kMaxDoors; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(paused(), bridge::kMaxDoors);
  // The one left waits its turn in the queue, and runs once a door ended.
  std::size_t left = nodes;
  for (std::size_t i = 0; i < nodes; ++i) {
    if (!testing::FileExists(Board("C") + "/N" + std::to_string(i) + "/paused")) left = i;
  }
  ASSERT_LT(left, nodes);
  EXPECT_TRUE(testing::FileExists(InQueue(names[left] + ".REQ")));
  const std::size_t first = left == 0 ? 1 : 0;
  fs::remove(Board("C") + "/N" + std::to_string(first) + "/paused");
  EXPECT_FALSE(Answer(names[first]).empty());
  EXPECT_TRUE(AppearsSoon(Board("C") + "/N" + std::to_string(left) + "/paused"));
  for (std::size_t i = 0; i < nodes; ++i) fs::remove(Board("C") + "/N" + std::to_string(i) + "/paused");
  for (std::size_t i = 0; i < nodes; ++i) {
    if (i != first) {
      EXPECT_FALSE(Answer(names[i]).empty()) << i;
    }
  }
}

TEST_F(BridgeTest, ADoorLeftByAKilledBridgeStillHoldsItsNode) {
  AddBoard("C");
  fs::create_directory_symlink(Board("C"), dir_ / "link");
  SetVariable("ORVANEX_DRIVE_D", dir_ / "link");
  StartBesideTheTestsDoor();
  const std::string name = Ask("C:\\NODE", " pause");
  ASSERT_TRUE(AppearsSoon(Board("C") + "/NODE/paused"));
  ::kill(static_cast<pid_t>(bridge_.Handle), SIGKILL);
  ASSERT_TRUE(Ended());
  // A writer of the queue removes every lock file there: the node's lock is
  // not one of them.
  for (const std::string& file : testing::ListFolder(Queue())) {
    if (file.size() > 4 && file.substr(file.size() - 4) == ".LCK") fs::remove(InQueue(file));
  }
  // A bridge started again knows the door still runs: the node's request by
  // its other name waits, and the request taken is never run again.
  Start(dir_ / ("fake/" + std::string(kBridgeFile)));
  ASSERT_TRUE(Logged(InQueue(name + ".RUN") + ": the door an earlier bridge started for C:\\NODE still runs"));
  const std::string other = Ask("D:\\NODE", " after");
  testing::WriteFile(InQueue(name + ".WAI"), bridge::WaitingText(name + "-" + kStamp));  // its caller waits on
  ASSERT_TRUE(ProbeAnswered());  // the bridge has looked at the request since, and left it
  EXPECT_TRUE(testing::FileExists(InQueue(other + ".REQ")));
  fs::remove(Board("C") + "/NODE/paused");
  const std::string answer = Answer(name);
  EXPECT_NE(answer.find("LOST the door an earlier bridge started for C:\\NODE ended; its console is lost"),
            std::string::npos)
      << answer;
  EXPECT_NE(Answer(other).find(":after\n"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(Board("C") + "/NODE/runs"), "pause\nafter\n");
}

TEST_F(BridgeTest, ARequestTakenBeforeAPowerLossNeverRunsAgain) {
  AddBoard("C");
  // What a bridge leaves when the power goes after it took a request.
  const std::string name = Ask("C:\\NODE", " lost");
  fs::rename(InQueue(name + ".REQ"), InQueue(name + ".RUN"));
  StartBesideTheTestsDoor();
  const std::string answer = Answer(name);
  EXPECT_NE(answer.find("LOST an earlier bridge took the request for C:\\NODE and ended before it answered; the "
                        "door may have run, its console is lost"),
            std::string::npos)
      << answer;
  EXPECT_FALSE(testing::FileExists(Board("C") + "/NODE/runs"));
  EXPECT_FALSE(testing::FileExists(InQueue(name + ".RUN")));
}

TEST_F(BridgeTest, ARequestAnsweredByABridgeEndedBeforeItLetItGoIsLeftAnswered) {
  AddBoard("C");
  const std::string name = Ask("C:\\NODE", " lost");
  fs::rename(InQueue(name + ".REQ"), InQueue(name + ".RUN"));
  const std::string answer = Header(name, "END exit 0") + "ran\r\n";
  testing::WriteFile(InQueue(name + ".ANS"), answer);
  StartBesideTheTestsDoor();
  ASSERT_TRUE(Logged(InQueue(name + ".RUN") + ": answered already by an earlier bridge"));
  EXPECT_EQ(Answer(name), answer);
  EXPECT_FALSE(testing::FileExists(InQueue(name + ".RUN")));
  EXPECT_FALSE(testing::FileExists(Board("C") + "/NODE/runs"));
}

TEST_F(BridgeTest, SaysWhatItServesAndRefusesToStartWhereItCannot) {
  const std::string bridgeProgram = (fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string();
  const std::vector<std::pair<std::string, std::string>> mapped = {{"ORVANEX_DRIVE_C", dir_.Path()}};
  testing::WriteFile(dir_ / "a-file", "x");
  // Beside a door that is no program.
  fs::create_directories(dir_ / "nodoor");
  testing::InstallProgram(bridgeProgram, dir_ / ("nodoor/" + std::string(kBridgeFile)));
  testing::WriteFile(dir_ / "nodoor/orvanex", "not a program");
  struct Case {
    std::string Program, Queue;
    std::vector<std::pair<std::string, std::string>> Environment;
    std::string Line;
  };
  const Case cases[] = {
      {bridgeProgram, dir_ / "missing", mapped,
       "orvanex-bridge: the queue folder " + (dir_ / "missing") + " cannot be used: "},
      {bridgeProgram, dir_ / "a-file", mapped, "orvanex-bridge: the queue folder " + (dir_ / "a-file") + " cannot be used: "},
      {bridgeProgram, Queue(), {}, "orvanex-bridge: no drive is mapped: set ORVANEX_DRIVE_C"},
      {dir_ / ("nodoor/" + std::string(kBridgeFile)), Queue(), mapped,
       "orvanex-bridge: the door is not a program beside this one: " + (dir_ / "nodoor/orvanex")},
  };
  for (const Case& c : cases) {
    const testing::RunResult run = testing::RunProcess(c.Program, {c.Queue}, dir_.Path(), c.Environment);
    EXPECT_EQ(run.ExitCode, 1) << c.Line;
    EXPECT_EQ(run.Stderr.rfind(c.Line, 0), 0u) << run.Stderr;
    EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
  }
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{});
  // Serving, it says what: the queue, the door, the drives.
  SetVariable("ORVANEX_DRIVE_C", dir_.Path());
  SetVariable("ORVANEX_DRIVE_D", dir_ / "d");
  Start();
  ASSERT_TRUE(Logged("serving "));
  EXPECT_EQ(Errors(), "orvanex-bridge: serving " + Queue() + " with the door " +
                          (fs::path(ORVANEX_BINARY).parent_path() / "orvanex").string() + "; drives C: " +
                          dir_.Path() + ", D: " + (dir_ / "d") + "; at most 32 doors at once\n");
}

TEST_F(BridgeTest, AnswersItsOwnSwitchesAndRefusesAWrongCommandLine) {
  const std::string program = (fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string();
  for (const std::string help : {"--help", "-h", "/?"}) {
    const testing::RunResult run = testing::RunProcess(program, {help}, dir_.Path());
    EXPECT_EQ(run.ExitCode, 0) << help;
    EXPECT_EQ(run.Stdout.rfind("usage: orvanex-bridge QUEUE-FOLDER\n", 0), 0u) << run.Stdout;
    EXPECT_EQ(run.Stderr, "") << help;
  }
  const testing::RunResult version = testing::RunProcess(program, {"--version"}, dir_.Path());
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "orvanex-bridge (" + std::string(kVersion) + ")\n");
  const std::vector<std::vector<std::string>> wrong = {{}, {Queue(), Queue()}, {"-x"}, {""}, {"--help", "x"}};
  for (const std::vector<std::string>& args : wrong) {
    const testing::RunResult run = testing::RunProcess(program, args, dir_.Path());
    EXPECT_EQ(run.ExitCode, 2) << args.size();
    EXPECT_EQ(run.Stdout, "");
    EXPECT_EQ(run.Stderr, "usage: orvanex-bridge QUEUE-FOLDER\n") << args.size();
  }
  EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{});
}

TEST_F(BridgeTest, ReadsARequestUpToItsLimitAndNoFurther) {
  // A request of exactly the limit is read whole (and refused for what is
  // after its tail); one byte more is too long.
  AddBoard("C");
  const std::string start = "ORVANEX REQUEST\r\nID 22236C76-" + std::string(kStamp) +
                            "\r\nWAIT 60\r\nFOLDER C:\\NODE\r\nTAIL A\r\n";
  testing::WriteFile(InQueue("22236C76.WAI"), bridge::WaitingText("22236C76-" + std::string(kStamp)));
  WriteRequest("22236C76", start + std::string(bridge::kMaxRequestBytes - start.size(), 'x'));
  Start();
  EXPECT_NE(Answer("22236C76").find("REFUSED bytes after the command tail"), std::string::npos);
  testing::WriteFile(InQueue("22236C76.WAI"), bridge::WaitingText("22236C76-" + std::string(kStamp)));
  WriteRequest("22236C76", start + std::string(bridge::kMaxRequestBytes + 1 - start.size(), 'x'));
  EXPECT_NE(Answer("22236C76").find("REFUSED too long: more than 512 bytes"), std::string::npos);
}

TEST_F(BridgeTest, SaysOnceThatItCannotTakeARequestOfAnothersAndStopsAtOnce) {
  // A queue anyone may write, with the sticky bit: the bridge, as another
  // user, cannot take (rename) a request the test wrote as root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the bridge as another user";
  constexpr uid_t kNobody = 65534;
  fs::permissions(dir_.Path(), fs::perms::all);
  fs::permissions(Queue(), fs::perms::all | fs::perms::sticky_bit);
  testing::WriteFile(Log(), "");
  fs::permissions(Log(), fs::perms::all);
  const std::string name = Ask("C:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST");
  const std::string program = (fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet < 0 || ::dup2(quiet, 2) < 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), Queue().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  const std::string cannot = "cannot take the request " + InQueue(name + ".REQ") + ": ";
  const bool said = Logged(cannot);
  // Each change of the queue has the bridge look again; it says it no more.
  // The probe is the bridge's user's, so that the bridge can take it.
  bool probed = true;
  for (int i = 0; i < 3; ++i) {
    testing::WriteFile(InQueue("NOTES.TMP"), "x");
    fs::rename(InQueue("NOTES.TMP"), InQueue("NOTES.TXT"));
    probed = ProbeAnswered(kNobody) && probed;
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool ended = ::waitpid(pid, &status, WNOHANG) != 0 || WIFEXITED(status);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(said) << testing::ReadFile(Log());
  EXPECT_TRUE(probed) << testing::ReadFile(Log());
  EXPECT_TRUE(ended) << "the bridge did not stop within three seconds";
  const std::vector<std::string> log = BridgeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(cannot) == 0; }), 1)
      << testing::ReadFile(Log());
  EXPECT_TRUE(testing::FileExists(InQueue(name + ".REQ")));
}

TEST_F(BridgeTest, AStandardErrorThatWentAwayEndsNeitherTheBridgeNorItsDoor) {
  // As "orvanex-bridge QUEUE 2>&1 | tee FILE" after Ctrl-C ended tee: the
  // bridge's standard error is a pipe no one reads any more.
  AddBoard("C");
  const fs::path bin = dir_ / "fake";
  fs::create_directories(bin);
  testing::InstallProgram((fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string(), (bin / kBridgeFile).string());
  testing::WriteFile((bin / "orvanex").string(), kFakeDoor);
  fs::permissions(bin / "orvanex", fs::perms::owner_all);
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const std::string program = (bin / kBridgeFile).string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::dup2(errors[1], 2) < 0) ::_exit(126);
    ::close(errors[0]);
    ::close(errors[1]);
    ::execl(program.c_str(), program.c_str(), Queue().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  ::close(errors[0]);
  ::close(errors[1]);
  const std::string name = Ask("C:\\NODE", " stderr");
  EXPECT_EQ(Answer(name), Header(name, "END exit 0") + "ran in " + Board("C") + "/NODE:stderr\n");
  EXPECT_TRUE(Logged("C:\\NODE: a line for the sysop"));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(BridgeTest, AnAnswerThatCannotBeWrittenLeavesTheRequestAsItsCallerMustSeeIt) {
  // A folder where the answer is written first: it cannot be made.
  AddBoard("C");
  StartBesideTheTestsDoor();
  const std::string refused = bridge::StemOfFolder("C:\\NOWHERE");
  fs::create_directory(InQueue(refused + ".ATM"));
  Ask("C:\\NOWHERE", " run");
  // Refused, and no answer to say so: the request is put back, so that its
  // caller takes it back and says, rightly, that the door did not run.
  ASSERT_TRUE(Logged("cannot write the answer " + InQueue(refused + ".ANS") + ": "));
  EXPECT_TRUE(testing::FileExists(InQueue(refused + ".REQ")));
  EXPECT_FALSE(testing::FileExists(InQueue(refused + ".RUN")));
  // A door that ran: the request stays taken, and the answer is written again
  // while its caller waits, once it can be.
  const std::string ran = bridge::StemOfFolder("C:\\NODE");
  fs::create_directory(InQueue(ran + ".ATM"));
  Ask("C:\\NODE", " run");
  ASSERT_TRUE(Logged("cannot write the answer " + InQueue(ran + ".ANS") + ": "));
  EXPECT_TRUE(testing::FileExists(InQueue(ran + ".RUN")));
  fs::remove(InQueue(ran + ".ATM"));
  EXPECT_EQ(Answer(ran), Header(ran, "END exit 0") + "ran in " + Board("C") + "/NODE:run\n");
  EXPECT_FALSE(testing::FileExists(InQueue(ran + ".RUN")));
  const std::vector<std::string> log = BridgeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [&](const std::string& line) { return line.find("cannot write the answer " + InQueue(ran)) == 0; }),
            1);
}

TEST_F(BridgeTest, ServesAQueueFolderWhoseHostNameHoldsABackslash) {
  // The queue's names are host names: a backslash in one is a byte of it,
  // not a DOS separator.
  AddBoard("C");
  const std::string queue = dir_ / "q\\x";
  fs::create_directory(queue);
  fs::remove(Queue());
  fs::create_directory_symlink(queue, Queue());  // the fixture's names reach it too
  host::Started started = host::StartProgram(
      host::HostPath((fs::path(ORVANEX_BINARY).parent_path() / kBridgeFile).string()),
      host::CommandLine{{queue}, {}}, host::HostPath(dir_.Path()), nullptr);
  ASSERT_TRUE(started.Io) << "step " << static_cast<int>(started.FailedAt) << ", error " << started.Io.Error;
  bridge_ = std::move(started.Process);
  const std::string name = Ask("C:\\NODE", " C:\\WORK\\ C:\\WORK\\FILES.LST");
  EXPECT_NE(Answer(name).find(testing::kFarewell), std::string::npos) << Errors();
}

TEST_F(BridgeTest, SaysOnceThatARequestCannotBeRead) {
  fs::create_directory(InQueue("00000023.REQ"));
  Start();
  // Each change of the queue has the bridge look at every request again.
  for (int i = 0; i < 3; ++i) {
    testing::WriteFile(InQueue("NOTES.TMP"), "x");
    fs::rename(InQueue("NOTES.TMP"), InQueue("NOTES.TXT"));
    ASSERT_TRUE(ProbeAnswered()) << i;
  }
  EXPECT_EQ(Stop(), 0);
  const std::vector<std::string> log = BridgeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
              return line.find("left " + InQueue("00000023.REQ") + " as it is: not a regular file") == 0;
            }),
            1)
      << testing::ReadFile(Log());
}

TEST_F(BridgeTest, TheDoorWritesTheBridgesLogThoughItIsNamedRelative) {
  const std::string node = AddBoard("C");
  SetVariable("ORVANEX_LOG", "bridge.log");  // the bridge runs in dir_, the door in its node
  Start();
  const std::string name = Ask(node, " C:\\WORK\\ C:\\WORK\\FILES.LST");
  const std::string answer = Answer(name);
  EXPECT_EQ(answer.substr(0, Header(name, "END exit 0").size()), Header(name, "END exit 0"));
  EXPECT_EQ(Stop(), 0);
  EXPECT_FALSE(testing::FileExists(Board("C") + "/NODE/bridge.log"));
  const std::string log = testing::ReadFile(Log());
  const std::size_t taken = log.find("orvanex-bridge: " + name + ".REQ from");
  const std::size_t answered = log.find("orvanex-bridge: " + name + ".ANS: exit 0");
  ASSERT_NE(answered, std::string::npos) << log;
  // The door's own lines, written from its node's folder, between the two.
  EXPECT_NE(log.substr(taken, answered - taken).find(" " + Board("C") + "/NODE "), std::string::npos) << log;
}

TEST_F(BridgeTest, RefusesALogNamedAsADosName) {
  AddBoard("C");
  SetVariable("ORVANEX_LOG", "C:\\LOG");
  Start();
  for (int i = 0; i < 1000 && Errors().find("serving") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Stop(), 0);
  EXPECT_EQ(testing::ListFolder(dir_.Path()), (std::vector<std::string>{"C", "queue"}));
}

TEST_F(BridgeTest, EndsWhenItsQueueFolderIsRemovedOrReplaced) {
  for (const bool replaced : {false, true}) {
    Start();
    ASSERT_TRUE(Logged("serving "));
    if (replaced) {
      fs::rename(Queue(), dir_ / "old-queue");
      fs::create_directory(Queue());
      WriteRequest("0000AAAA", "garbage");
    } else {
      fs::remove_all(Queue());
    }
    EXPECT_EQ(Ended(), 1);
    const std::string said = "the queue folder " + Queue() + (replaced ? " was moved or replaced" : " was removed") +
                             "; the bridge ends when its doors have ended";
    EXPECT_TRUE(Logged(said)) << testing::ReadFile(Log());
    // The new folder is never served.
    if (replaced) {
      EXPECT_EQ(testing::ListFolder(Queue()), std::vector<std::string>{"0000AAAA.REQ"});
    }
    fs::remove_all(Queue());
    fs::create_directory(Queue());
    fs::remove(Log());
  }
}

TEST_F(BridgeTest, EndsCleanlyOnSigterm) {
  SetVariable("ORVANEX_DRIVE_C", dir_.Path());
  Start();
  ASSERT_TRUE(Logged("serving "));
  EXPECT_EQ(Stop(), 0);
  const std::vector<std::string> log = BridgeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 8 + Queue().size()), "serving " + Queue());
  EXPECT_EQ(log[1], "stopped");
}
#endif

}  // namespace
}  // namespace orvanex
