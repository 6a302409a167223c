// Whole-program runs: a node of a board in a temporary folder, and the
// program run on it as a process.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_files.h"

namespace orvanex::testing {

#ifdef _WIN32
constexpr const char* kProgramFile = "orvanex.exe";
/// How the program ends its lines on standard error: as the host ends lines.
constexpr const char* kErrorLineEnd = "\r\n";
#else
constexpr const char* kProgramFile = "orvanex";
constexpr const char* kErrorLineEnd = "\n";
#endif

/// The door's last console line, printed when a run goes to its end.
inline const std::string kFarewell = "Thank-you for using Orvanex!\r\n";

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

/// A way a run can be without the conference names file; both modes meet
/// each of them.
struct NamesFileProblem {
  const char* What;
  std::string Line31;  // empty: no PCBOARD.DAT at all; "LF": CNAMES, in a file of LF line ends
  std::string Names;   // the names file's bytes; "-" for none
  std::string Shown;   // the names file as the console names it
  std::string Said;    // ... and standard error: its name, or why line 31 names none
  bool LinesRead;      // whether the other lines of PCBOARD.DAT read as written
};
std::vector<NamesFileProblem> NamesFileProblems();

/// Puts the node's PCBOARD.DAT (line 31 of `problem` and `lines`) and
/// CNAMES.@@@ as `problem` has them.
void PutNamesFileProblem(const Board& board, const NamesFileProblem& problem,
                         std::map<int, std::string> lines);

}  // namespace orvanex::testing
