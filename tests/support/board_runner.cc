/*
 * Lays out a board in a temporary folder, runs the program there as a child process, and returns
 * its exit code and output. Board writes the input files, and its Run hands the program's copy and
 * the node folder to RunProcess, which sends the child's output to two capture files and reads
 * them once the child has ended. The helpers below fill a board with good input or spoil its names
 * file; PutNamesFileProblem overwrites what FillStandardBoard wrote, so it has to come after it.
 */
#include "support/board_runner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "support/board_files.h"

namespace orvanex::testing {

namespace fs = std::filesystem;

Board::Board(const std::string& program) {
  fs::create_directories(dir_ / "bin");
  // Parents are made as well, so this also creates node/, which must exist before a run can start
  // in it.
  fs::create_directories(dir_ / "node/WORK");
  InstallProgram(program, Program());
}

void Board::SetConfig(const std::string& location, const std::string& phone,
                      const std::string& options, const std::string& flags) {
  WriteFile(Bin("orvanex.CFG"), CrLf({location, phone, options, flags}));
}

void Board::Put(const std::string& name, const std::string& bytes) const {
  WriteFile(Node(name), bytes);
}

std::string Board::Get(const std::string& name) const { return ReadFile(Node(name)); }

RunResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
  // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
  // pipe while this process only waits.
  TempDir capture;
  const std::string outPath = capture / "stdout";
  const std::string errPath = capture / "stderr";
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  // What the system needs to start a program, and the sanitizer settings of
  // the test run.
  for (const char* name :
       {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TZ", "SystemRoot", "WINEPREFIX"}) {
    // A variable that is not set here is left out, not passed on as empty.
    if (const char* value = std::getenv(name)) envText.push_back(std::string(name) + "=" + value);
  }
  // ExitCode starts at -1 and keeps that value on Windows when the process cannot be created.
  RunResult result;
#ifdef _WIN32
  // The command line as a console would pass it: each argument quoted when it
  // holds a blank.
  std::string line = "\"" + program + "\"";
  for (const auto& arg : args) {
    line += " ";
    // An empty argument is quoted too, or it would vanish from the line: the arguments a b,
    // nothing and c become "a b" "" c.
    line += arg.find_first_of(" \t") == std::string::npos && !arg.empty() ? arg : "\"" + arg + "\"";
  }
  std::string block;
  // Each entry ends in a NUL and one more NUL ends the block: A=1 NUL B=2 NUL NUL.
  for (const auto& text : envText) block += text + '\0';
  block += '\0';
  // TRUE makes the two file handles inheritable; the child gets them because CreateProcessA is
  // told to inherit handles as well.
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
    // argv and envp hold bare pointers into strings owned by this function, and each list must end
    // in a null pointer.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child leaves by _exit, so stdio buffers copied from the parent are not written a second
    // time. A failed setup and a failed execve both show as exit code 127.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0) {
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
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

std::vector<NamesFileProblem> NamesFileProblems() {
  // Keeps only the first 23 bytes of a file made for one conference: the same length as the NUL
  // case below, but with real content.
  const std::string shortOfARecord = NamesFile({{"MAIN", true, 0}}, 22).substr(0, 23);
  return {
      {"no names file", "CNAMES", "-", "CNAMES.@@@", "CNAMES.@@@", true},
      {"blank line 31", "   ", "-", ".@@@", "(line 31 of PCBOARD.DAT is empty)", true},
      {"a names file of 23 NUL bytes", "CNAMES", std::string(23, '\0'), "CNAMES.@@@", "CNAMES.@@@",
       true},
      {"a names file a byte short of its first record", "CNAMES", shortOfARecord, "CNAMES.@@@",
       "CNAMES.@@@", true},
      {"no PCBOARD.DAT", "", "-", ".@@@", "(PCBOARD.DAT not read, so line 31 names no file)",
       false},
      {"LF line ends", "LF", "-", ".@@@",
       "(PCBOARD.DAT has LF line ends without CR, so line 31 reads empty)", false},
  };
}

void PutNamesFileProblem(const Board& board, const NamesFileProblem& problem,
                         std::map<int, std::string> lines) {
  // A names file from an earlier setup must not survive; removing one that is not there is no
  // error.
  fs::remove(board.Node("CNAMES.@@@"));
  if (problem.Names != "-") board.Put("CNAMES.@@@", problem.Names);
  if (problem.Line31.empty()) {
    fs::remove(board.Node("PCBOARD.DAT"));
  } else if (problem.Line31 == "LF") {
    lines[31] = "CNAMES";
    std::string lf = PcboardDat(lines);
    std::erase(lf, '\r');
    board.Put("PCBOARD.DAT", lf);
  } else {
    lines[31] = problem.Line31;
    board.Put("PCBOARD.DAT", PcboardDat(lines));
  }
}

}  // namespace orvanex::testing
