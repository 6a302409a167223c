// Helpers shared by the tests: temporary folders, the board's files built from
// named fields, captured console output and whole-program runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvanex::testing {

#ifdef _WIN32
constexpr const char* kProgramFile = "orvanex.exe";
#else
constexpr const char* kProgramFile = "orvanex";
#endif

/// A folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  /// A name inside the folder; "/" in `name` separates folders.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::vector<std::string> ListFolder(const std::string& path);

/// Runs `body` in `folder` as the current folder and gives what it printed.
std::string CaptureConsole(const std::string& folder, const std::function<void()>& body);

/// Lines joined with CR LF after each.
std::string CrLf(const std::vector<std::string>& lines);

/// Little-endian writing into a byte string.
void PutI16(std::string& bytes, std::size_t offset, std::int16_t value);
void PutI32(std::string& bytes, std::size_t offset, std::int32_t value);
void PutText(std::string& bytes, std::size_t offset, const std::string& text);

// --- The board's files, from named fields ----------------------------------

/// PCBOARD.DAT of 251 lines, the given lines filled in, the others "-".
std::string PcboardDat(const std::map<int, std::string>& lines);

struct DoorFields {
  std::string FirstName = "JOHN";
  std::string FullName = "JOHN Q PUBLIC";
  std::int16_t MinutesUsed = -25;
  std::int16_t MinutesAllowed = 60;
  std::int16_t DownloadKLimit = 100;
};
/// PCBOARD.SYS: 144 bytes, text fields blank-padded.
std::string PcboardSys(const DoorFields& fields);

struct UserFields {
  std::int16_t RecordSize = 218;
  std::uint16_t ConferenceCount = 40;
  std::uint16_t BitFieldSize = 5;
  std::string CallerName = "JOHN Q PUBLIC";
  std::string City = "SPRINGFIELD, IL";
  std::string BusinessPhone = "555-0100";
  std::string HomePhone = "555-0199";
  std::uint16_t LastCallDate = 0;
  std::string LastCallTime = "12:30";
  std::uint8_t UserFlags = 0;
  std::int16_t SecurityLevel = 20;
  std::int16_t TimesOn = 7;
  std::uint8_t PageLength = 23;
  std::int16_t UploadCount = 2;
  std::int16_t DownloadCount = 3;
  std::int32_t DailyDownloadBytes = 0;
  std::uint16_t ExpiryDate = 0;
  std::int16_t ExpiredSecurityLevel = 10;
  std::int16_t LastConference = 0;
  std::int32_t TotalDownloadBytes = 0;
  std::int32_t TotalUploadBytes = 0;
  std::vector<int> Registered{};
  std::vector<int> Expired{};
  std::vector<int> Selected{};
  std::size_t Trailer = 16;  // bytes after the third bit field
};
/// USERS.SYS laid out as the board writes it; every byte not named is a
/// distinct filler value, so a test sees any stray write.
std::string UsersSys(const UserFields& fields);
/// Offset of the third bit field in a file built from `fields`.
std::size_t SelectedBitsOffset(const UserFields& fields);

struct Conference {
  std::string Name{};
  bool Public = true;
  std::int16_t Level = 0;
};
/// The conference names file: record size, then one record per conference.
/// The main conference's news file and bulletin list go at their fixed offsets.
std::string NamesFile(const std::vector<Conference>& conferences, std::int16_t recordSize = 400,
                      const std::string& newsFile = "", const std::string& bulletinList = "");

struct Message {
  std::string To = "ALL";
  std::string Subject = "HELLO";
  std::string MsgNumber = " 0";
  std::string BlockCount{};  // empty: 1 + TextBlocks
  int TextBlocks = 1;
  char Fill = 'x';  // the text blocks' bytes, so messages can be told apart
};
/// A header block for `message`.
std::string MessageHeader(const Message& message);
/// A reply file: the packet header block, then the messages.
std::string ReplyFile(const std::vector<Message>& messages);

// --- Whole-program runs ----------------------------------------------------

struct RunResult {
  std::string Stdout;
  std::string Stderr;
  int ExitCode = -1;
};

/// Runs `program` with `args` in the folder `cwd`, with only `environment`
/// besides PATH (and the sanitizer settings of the test run).
RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& environment = {});

/// A node of a board in a temporary folder: the program copied to bin/ with
/// its configuration beside it, the node's files in node/ (the current folder
/// of a run) and a work folder node/WORK.
class Board {
 public:
  /// `program` is the build of the program to run (the test build that fails
  /// on demand, say).
  explicit Board(const std::string& program = ORVANEX_BINARY);
  std::string Bin(const std::string& name) const { return dir_ / ("bin/" + name); }
  /// The program's copy in bin/, beside its configuration file.
  std::string Program() const { return Bin(kProgramFile); }
  std::string Node(const std::string& name) const { return dir_ / ("node/" + name); }
  std::string Root() const { return dir_.Path(); }

  /// The four lines of the configuration file beside the program.
  void SetConfig(const std::string& location, const std::string& phone, const std::string& options,
                 const std::string& flags);
  /// Writes a file of the node's folder (its name may hold folders).
  void Put(const std::string& name, const std::string& bytes) const;
  std::string Get(const std::string& name) const;

  /// Runs the program in node/ with `tail` split on blanks as its arguments
  /// and only `environment` besides PATH.
  RunResult Run(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) const;

 private:
  TempDir dir_;
};

/// A board with every input a run needs: configuration, PCBOARD.DAT naming
/// CNAMES in the node folder, PCBOARD.SYS, USERS.SYS and a names file of three
/// conferences.
void FillStandardBoard(Board& board, const std::string& options = "CD");

}  // namespace orvanex::testing

namespace orvanex::testing {

/// Gives a file a last-change time in local time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute);

/// The file's last-change time in nanoseconds since the epoch.
std::int64_t ModificationTime(const std::string& path);

}  // namespace orvanex::testing
