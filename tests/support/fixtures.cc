/*
 * Builds the files, folders and program runs that the tests work on. The Put helpers write numbers
 * and text into a byte string at fixed offsets, and the file builders first make a buffer of full
 * size and then lay fields over it, so a later write wins over an earlier one. A Board owns a
 * TempDir, keeps a copy of the program in it and hands that copy to RunProcess, which sends both
 * output streams to files in a second temporary folder and reads them back after the program has
 * ended.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/host.h"

namespace orvanex::testing {

namespace fs = std::filesystem;

// create_directory gives false when a folder of that name already exists, so a taken name leads to
// another draw and the folder is new to this object. Other failures throw, which ends the loop.
TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("orvanex-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate.make_preferred().string();
      return;
    }
  }
}

// Only `name` needs its separators changed, as path_ was stored in that form. An absolute `name`
// would replace the folder altogether, which is how the library's / works.
std::string TempDir::operator/(const std::string& name) const {
  return (fs::path(path_) / fs::path(name).make_preferred()).string();
}

// Uses error codes throughout, because an exception leaving a destructor ends the process. An
// error in the walk turns the iterator into the end iterator, and the removal is still tried.
TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders made by a test must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Adds the owner's rights to those already set. A folder gets them while the iterator stands
    // on it, before the next increment has to read what is inside.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

// Parent folders are made first, so a test can name a path in a folder that does not exist yet.
// Binary mode keeps Windows from changing line ends.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, just as an empty file does; FileExists tells
// the two apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to let a test compare them with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// The current folder and the captured stream belong to the whole process. So `body` has to return
// normally for both to be put back, and calls cannot be nested.
std::string CaptureConsole(const std::string& folder, const std::function<void()>& body) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  ::testing::internal::CaptureStdout();
  body();
  // Has to come before the capture ends, so that output still held back by the console layer
  // counts as printed by `body`.
  host::FlushConsole();
  std::string printed = ::testing::internal::GetCapturedStdout();
  fs::current_path(before);
  return printed;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Stores the low byte first whatever the machine's own order: -25 is 0xFFE7 and becomes E7 FF.
// Both bytes must exist already, since indexing does not lengthen the string.
void PutI16(std::string& bytes, std::size_t offset, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<char>(bits & 0xFF);
  bytes[offset + 1] = static_cast<char>(bits >> 8);
}

void PutI32(std::string& bytes, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Byte i takes the bits from 8 * i upward, so 100000 (0x000186A0) is stored as A0 86 01 00.
  for (int i = 0; i < 4; ++i)
    bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Overwrites in place and keeps the length as long as the text fits. A text running past the end
// lengthens the string, and an offset beyond the end throws.
void PutText(std::string& bytes, std::size_t offset, const std::string& text) {
  bytes.replace(offset, text.size(), text);
}

namespace {

// A text field of `width` bytes, blank-padded.
void PutField(std::string& bytes, std::size_t offset, std::size_t width, const std::string& text) {
  // Cut first and then filled up, so the field has exactly `width` bytes and its neighbours stay
  // untouched: "JOHN" in 15 bytes is followed by eleven blanks.
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  PutText(bytes, offset, field);
}

// Conference k is bit k % 8 of byte k / 8, counted from the lowest bit: conference 10 sets the
// value 4 in byte 1. Bits are only added, so the field must start as zeros, and k must stay below
// eight times the field's size or the bit lands beyond it.
void SetBits(std::string& bytes, std::size_t offset, const std::vector<int>& conferences) {
  for (int k : conferences) {
    bytes[offset + static_cast<std::size_t>(k / 8)] =
        static_cast<char>(bytes[offset + static_cast<std::size_t>(k / 8)] | (1 << (k % 8)));
  }
}

}  // namespace

std::string PcboardDat(const std::map<int, std::string>& lines) {
  std::vector<std::string> all;
  // Line numbers count from 1, as in the map's keys. Keys outside 1 to 251 are not looked up and
  // leave no trace in the file.
  for (int number = 1; number <= 251; ++number) {
    auto found = lines.find(number);
    all.push_back(found != lines.end() ? found->second : "-");
  }
  return CrLf(all);
}

std::string PcboardSys(const DoorFields& fields) {
  std::string bytes(144, '\0');
  // Repeating letters fill the bytes that no field covers, so a value read from a wrong offset
  // differs from zero; byte 54, for one, starts as 'C'.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  PutField(bytes, 25, 15, fields.FirstName);
  PutI16(bytes, 54, fields.MinutesUsed);
  PutI16(bytes, 61, fields.MinutesAllowed);
  PutI16(bytes, 63, fields.DownloadKLimit);
  PutField(bytes, 84, 25, fields.FullName);
  return bytes;
}

// Must agree with where UsersSys puts the third bit field, bitsAt + 2 * size. With the default
// sizes it is 40 + 218 + 160 + 10 = 428.
std::size_t SelectedBitsOffset(const UserFields& fields) {
  return 40 + static_cast<std::size_t>(fields.RecordSize) + 4u * fields.ConferenceCount +
         2u * fields.BitFieldSize;
}

std::string UsersSys(const UserFields& fields) {
  // The first bit field follows the 40 header bytes, the user record and four bytes for each
  // conference: 418 with the defaults.
  const std::size_t bitsAt =
      40 + static_cast<std::size_t>(fields.RecordSize) + 4u * fields.ConferenceCount;
  std::string bytes(bitsAt + 3u * fields.BitFieldSize + fields.Trailer, '\0');
  // 7 and 61 share no factor, so 61 bytes in a row all differ before the pattern repeats. The
  // values run from 0x80 to 0xBC and cannot be mistaken for ASCII text.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 + (i * 7) % 61);
  // The header repeats the three sizes from which bitsAt and the file's length were computed, so
  // it describes the layout that follows.
  PutI16(bytes, 6, fields.RecordSize);
  PutI16(bytes, 8, static_cast<std::int16_t>(fields.ConferenceCount));
  PutI16(bytes, 12, static_cast<std::int16_t>(fields.BitFieldSize));
  bytes[39] = 0;
  // Offsets count from the start of the file, and the user record begins at 40. The last field
  // ends at byte 235, so RecordSize must be at least 196 for the record to hold them all.
  PutField(bytes, 40, 26, fields.CallerName);
  PutField(bytes, 66, 25, fields.City);
  PutField(bytes, 104, 14, fields.BusinessPhone);
  PutField(bytes, 118, 14, fields.HomePhone);
  PutI16(bytes, 132, static_cast<std::int16_t>(fields.LastCallDate));
  PutField(bytes, 134, 6, fields.LastCallTime);
  bytes[142] = static_cast<char>(fields.UserFlags);
  PutI16(bytes, 145, fields.SecurityLevel);
  PutI16(bytes, 147, fields.TimesOn);
  bytes[149] = static_cast<char>(fields.PageLength);
  PutI16(bytes, 150, fields.UploadCount);
  PutI16(bytes, 152, fields.DownloadCount);
  PutI32(bytes, 154, fields.DailyDownloadBytes);
  PutI16(bytes, 222, static_cast<std::int16_t>(fields.ExpiryDate));
  PutI16(bytes, 224, fields.ExpiredSecurityLevel);
  PutI16(bytes, 226, fields.LastConference);
  PutI32(bytes, 228, fields.TotalDownloadBytes);
  PutI32(bytes, 232, fields.TotalUploadBytes);
  const std::size_t size = fields.BitFieldSize;
  // SetBits only adds bits, so filler left here would mark conferences that no list names. The
  // trailer after the third field keeps its filler.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bitsAt),
            bytes.begin() + static_cast<std::ptrdiff_t>(bitsAt + 3 * size), '\0');
  SetBits(bytes, bitsAt, fields.Registered);
  SetBits(bytes, bitsAt + size, fields.Expired);
  SetBits(bytes, bitsAt + 2 * size, fields.Selected);
  return bytes;
}

std::string NamesFile(const std::vector<Conference>& conferences, std::int16_t recordSize,
                      const std::string& newsFile, const std::string& bulletinList) {
  const std::size_t size = static_cast<std::size_t>(recordSize);
  std::string bytes(2 + size * conferences.size(), '\0');
  PutI16(bytes, 0, recordSize);
  for (std::size_t k = 0; k < conferences.size(); ++k) {
    // The records start after the two-byte size. With 400-byte records, conference 2 begins at
    // 802.
    const std::size_t at = 2 + k * size;
    PutField(bytes, at, 14, conferences[k].Name);
    bytes[at + 14] = conferences[k].Public ? 1 : 0;
    PutI16(bytes, at + 20, conferences[k].Level);
  }
  // The bulletin list can reach byte 392 (360 + 33 - 1), so the file is made long enough for it
  // even with few or short records.
  if (bytes.size() < 393) bytes.resize(393, '\0');
  // Both names go at offsets in the file, not in a record, and are written last. They fall inside
  // the first record only if records have at least 391 bytes; shorter ones make them land on later
  // conferences.
  PutText(bytes, 125, newsFile.substr(0, 32));
  PutText(bytes, 360, bulletinList.substr(0, 33));
  return bytes;
}

std::string MessageHeader(const Message& message) {
  std::string block(128, ' ');
  PutField(block, 1, 7, message.MsgNumber);
  // Thirteen characters fill bytes 8 to 20, right up to the next field at 21.
  PutText(block, 8, "12-22-2616:49");
  PutField(block, 21, 25, message.To);
  PutField(block, 46, 25, "JOHN Q PUBLIC");
  PutField(block, 71, 25, message.Subject);
  // The count includes the header block, so one text block gives 2. A BlockCount from the test is
  // stored as given, even when it does not match the text.
  const std::string count =
      message.BlockCount.empty() ? std::to_string(1 + message.TextBlocks) : message.BlockCount;
  PutField(block, 116, 6, count);
  block[122] = static_cast<char>(0xE1);
  return block;
}

std::string ReplyFile(const std::vector<Message>& messages) {
  std::string bytes(128, ' ');
  PutText(bytes, 0, "MYBBS");
  for (const Message& message : messages) {
    bytes += MessageHeader(message);
    // The length follows TextBlocks and not the count stored in the header, so a test can make the
    // two disagree.
    bytes += std::string(128 * static_cast<std::size_t>(message.TextBlocks), message.Fill);
  }
  return bytes;
}

Board::Board(const std::string& program) {
  fs::create_directories(dir_ / "bin");
  fs::create_directories(dir_ / "node/WORK");
  fs::copy_file(program, Program());
  // Sets the owner's rights on the copy, whatever the original had, so that it can be run.
  fs::permissions(Program(), fs::perms::owner_all);
}

void Board::SetConfig(const std::string& location, const std::string& phone,
                      const std::string& options, const std::string& flags) {
  WriteFile(Bin("orvanex.CFG"), CrLf({location, phone, options, flags}));
}

void Board::Put(const std::string& name, const std::string& bytes) const {
  WriteFile(Node(name), bytes);
}

std::string Board::Get(const std::string& name) const { return ReadFile(Node(name)); }

// The streams go to files and not to pipes, so a program that prints a lot cannot block on a full
// pipe while it is being waited for. ExitCode keeps its -1 when Windows cannot create the process.
RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
  TempDir capture;
  const std::string outPath = capture / "stdout";
  const std::string errPath = capture / "stderr";
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  // What the system needs to start a program, and the sanitizer settings of
  // the test run.
  for (const char* name :
       {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TZ", "SystemRoot", "WINEPREFIX"}) {
    // A variable not set in the test run is left out, which a program can tell from an empty one.
    if (const char* value = std::getenv(name)) envText.push_back(std::string(name) + "=" + value);
  }
  RunResult result;
#ifdef _WIN32
  // The command line as a console would pass it: each argument quoted when it
  // holds a blank.
  std::string line = "\"" + program + "\"";
  for (const auto& arg : args) {
    line += " ";
    // An empty argument needs quotes too, or it would vanish from the command line.
    line += arg.find_first_of(" \t") == std::string::npos && !arg.empty() ? arg : "\"" + arg + "\"";
  }
  // The environment block is a row of zero-ended strings closed by one more zero byte.
  std::string block;
  for (const auto& text : envText) block += text + '\0';
  block += '\0';
  // TRUE marks the two file handles as inheritable; together with the TRUE given to CreateProcessA
  // it lets the program write to them.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out = ::CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = ::CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, block.data(),
                       cwd.c_str(), &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    result.ExitCode = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
#else
  const pid_t child = ::fork();
  if (child == 0) {
    // The pointers refer to strings in the child's own copy of memory, which lasts until execve
    // replaces it. Both lists must end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failure to set up or start the program ends the child with 127, the code shells use for a
    // command not found. _exit keeps the child from running the test's exit handlers and flushing
    // its buffered output a second time.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A program ended by a signal has no exit code; -1 cannot be confused with a real one, which is
  // 0 to 255.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  result.Stdout = ReadFile(outPath);
  result.Stderr = ReadFile(errPath);
  return result;
}

RunResult Board::Run(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& environment) const {
  return RunProcess(Program(), args, Node(""), environment);
}

void FillStandardBoard(Board& board, const std::string& options) {
  board.SetConfig("Springfield, IL", "217-555-0100", options, "");
  board.Put("PCBOARD.DAT", PcboardDat({{31, "CNAMES"}, {108, "2"}, {251, "MYBBS"}}));
  board.Put("PCBOARD.SYS", PcboardSys({}));
  board.Put("USERS.SYS", UsersSys({}));
  board.Put("CNAMES.@@@",
            NamesFile({{"MAIN BOARD", true, 0}, {"PUBLIC", true, 0}, {"PRIVATE", false, 0}}));
}

}  // namespace orvanex::testing

namespace orvanex::testing {

void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute) {
#ifdef _WIN32
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(year);
  local.wMonth = static_cast<WORD>(month);
  local.wDay = static_cast<WORD>(day);
  local.wHour = static_cast<WORD>(hour);
  local.wMinute = static_cast<WORD>(minute);
  // Seconds and fraction are fixed at 30.25 on both platforms, so a stamp copied only to the
  // minute differs from this one.
  local.wSecond = 30;
  local.wMilliseconds = 250;
  SYSTEMTIME universal;
  FILETIME time;
  ::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  ::SystemTimeToFileTime(&universal, &time);
  HANDLE file =
      ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ::SetFileTime(file, nullptr, &time, &time);
  ::CloseHandle(file);
#else
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 30;
  // Lets mktime work out whether daylight saving time holds on that date; a fixed value could move
  // the result by an hour.
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = std::mktime(&local);
  times[0].tv_nsec = 250000000;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
#endif
}

// Gives -1 for a file that is missing or cannot be asked, so a test can compare before and after
// without catching exceptions.
std::int64_t ModificationTime(const std::string& path) {
  std::error_code error;
  const auto time = fs::last_write_time(path, error);
  if (error) return -1;
  return static_cast<std::int64_t>(time.time_since_epoch().count());
}

}  // namespace orvanex::testing
