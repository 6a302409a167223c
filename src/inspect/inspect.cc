// The inspect tool's command line: the options, then one command and its
// files, each command a view of its own (views.h).

#include "inspect/inspect.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "inspect/report.h"
#include "inspect/views.h"
#include "platform/host.h"
#include "util/version.h"

namespace orvanex::inspect {
namespace {

constexpr std::string_view kUsage =
    "usage: orvanex-inspect [--json] board [NODE-FOLDER [WORK-FOLDER [FILE-LIST]]]\n"
    "       orvanex-inspect [--json] users USERS.SYS\n"
    "       orvanex-inspect [--json] conferences NAMES.@@@ [USERS.SYS]\n"
    "       orvanex-inspect [--json] reply FILE.MSG [NODE-FOLDER]\n"
    "       orvanex-inspect [--json] door PCBOARD.SYS\n"
    "       orvanex-inspect --help | --version\n";

// --help: the usage, then a line for each command.
constexpr std::string_view kCommands =
    "\n"
    "Shows the board's files as Orvanex reads them, and writes nothing:\n"
    "  board        a node as packet mode reads it: conferences, rules and copies\n"
    "  users        the user door file's header and the caller's record and bits\n"
    "  conferences  each record of the conference names file, and the caller's rule\n"
    "  reply        each message of a reply file and what reply mode would do\n"
    "  door         the door record PCBOARD.SYS: the caller's names and minutes\n"
    "  --json       JSON for scripts instead of aligned text\n"
    "Files are host paths; the DOS names inside the board's files are found as\n"
    "the door finds them (ORVANEX_DRIVE_C, ORVANEX_CFG). See orvanex-inspect(1).\n";

// With an empty problem only the usage text is written, as for a command line that names no
// command. It goes to standard error, so an error leaves standard output empty for scripts; --help
// sends the same text through Out instead.
int Usage(const host::Context& cx, const std::string& problem) {
  if (!problem.empty()) host::Say(cx, problem);
  std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
  return kUsageError;
}

// An operand left out becomes nullopt, not an empty name. With the words "reply" and "A.MSG",
// index 2 is past the end and gives none.
std::optional<std::string> Operand(const std::vector<std::string>& words, std::size_t i) {
  return i < words.size() ? std::optional(words[i]) : std::nullopt;
}

// Must know the same words as RunView. It is asked after RunView gave no code, to tell a wrong
// number of files from an unknown command.
bool IsCommand(const std::string& word) {
  return word == "board" || word == "users" || word == "conferences" || word == "reply" ||
         word == "door";
}

// Builds the report of the command `words[0]` on its files; none when the
// command is not given the number of files it takes.
std::optional<int> RunView(const host::Context& cx, const std::vector<std::string>& words,
                           Report& report) {
  // Needs at least one word, which RunInspect makes sure of: with none, the subtraction below
  // would wrap round.
  const std::string& command = words[0];
  const std::size_t operands = words.size() - 1;
  if (command == "users" && operands == 1) return InspectUsers(cx, words[1], report);
  if (command == "conferences" && (operands == 1 || operands == 2)) {
    return InspectConferences(cx, words[1], Operand(words, 2), report);
  }
  if (command == "board" && operands <= 3) {
    return InspectBoard(cx, {Operand(words, 1), Operand(words, 2), Operand(words, 3)}, report);
  }
  if (command == "reply" && (operands == 1 || operands == 2)) {
    return InspectReply(cx, words[1], Operand(words, 2), report);
  }
  if (command == "door" && operands == 1) return InspectDoor(cx, words[1], report);
  // An unknown command and a known one with the wrong number of files both end here, before a view
  // has run.
  return std::nullopt;
}

}  // namespace

int RunInspect(const host::Context& cx, const std::vector<std::string>& args) {
  bool json = false;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    // Options may stand anywhere, so "users USERS.SYS --json" works too.
    if (arg == "--json") {
      json = true;
    } else if (arg == "-h" || arg == "--help") {
      // The first argument that settles the matter wins: "--help --bad" prints the help, "--bad
      // --help" is a usage error.
      Out(cx, kUsage);
      Out(cx, kCommands);
      return kDone;
    } else if (arg == "--version") {
      Out(cx, "orvanex-inspect (" + std::string(kVersion) + ")\n");
      return kDone;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage(cx, "unknown option \"" + arg + "\"");
    } else {
      // A lone "-" and an empty argument land here too, as words.
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage(cx, "");
  const std::string& command = words[0];
  Report report;
  const std::optional<int> code = RunView(cx, words, report);
  if (!code && IsCommand(command))
    return Usage(cx, "wrong number of files for \"" + command + "\"");
  if (!code) return Usage(cx, "unknown command \"" + command + "\"");
  // A view that fails may have filled part of the report already, as InspectReply sets the summary
  // before it reads the messages. Printing on kDone alone keeps such a half report off standard
  // output.
  if (*code == kDone) PrintReport(cx, report, json);
  return *code;
}

}  // namespace orvanex::inspect
