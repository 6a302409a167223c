// A node as packet mode sees it: the settings, the conferences CONTROL.DAT
// lists and why, and the whole packet plan: the configuration file found,
// CONTROL.DAT, DOOR.ID, the file list and every copy.

#include <algorithm>
#include <vector>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "packet/control_file.h"
#include "packet/packet_plan.h"
#include "reply/refusal.h"
#include "run/command_line.h"
#include "settings/program_config.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

// A name of PCBOARD.DAT as the door resolves it: the host path, and whether
// it opens.
std::string Resolved(std::string_view dosName) {
  if (dosName.empty()) return "(no name)";
  const host::File file = host::OpenForReading(dosName);
  if (file.HostPath.empty()) return std::string(dosName) + " (refers to no file: drive not mapped)";
  return std::string(dosName) + " -> " + file.HostPath +
         (file.IsOpen() ? " (opens)" : " (does not open: " + host::ErrorText(file.Error) + ")");
}

// The configuration file as the door looks for it.
struct FoundConfiguration {
  std::string DoorPath;            // the door, taken to be beside the inspect tool
  std::vector<std::string> Tried;  // each distinct host path, in order
  std::string HostPath;            // the one found; empty when none opens
  ProgramConfiguration Config;
};

// Looks for the configuration file in the current folder's view of the
// names, as the door run there would: ORVANEX_CFG alone when set; else beside
// the door, in the folder "*.CFG" names, then the system's own file.
FoundConfiguration FindConfiguration() {
  FoundConfiguration found;
  const std::string tool = host::ExecutablePath();
  const std::size_t slash = tool.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : tool.substr(0, slash + 1);
  const std::string own = tool.substr(folder.size());
  const std::size_t dot = own.rfind('.');
  // The tool's own extension (".exe" on Windows) is the door's too.
  found.DoorPath = folder + "orvanex" + (dot == std::string::npos ? "" : own.substr(dot));
  const std::optional<std::string> directory = host::EnvironmentValue("*.CFG");
  const ConfigLocation location =
      LocateProgramConfiguration(found.DoorPath, directory, host::EnvironmentValue("ORVANEX_CFG"),
                                 host::SystemConfigurationFile());
  // The door's own places, in its order; those after the one found were not
  // needed.
  found.Tried = ConfigurationPathsTried(location);
  host::File file = OpenProgramConfiguration(location);
  if (!file.IsOpen()) return found;
  found.HostPath = host::AbsoluteHostPath(file.HostPath);
  const auto at = std::find(found.Tried.begin(), found.Tried.end(), found.HostPath);
  if (at != found.Tried.end()) found.Tried.erase(at + 1, found.Tried.end());
  found.Config =
      ReadConfigurationLines(std::move(file), location.ConfigFileName).value_or(ProgramConfiguration{});
  return found;
}

std::string TextList(const std::vector<std::string>& items, bool json) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += json ? Json(item) : item;
  }
  return json ? "[" + text + "]" : text;
}

// A new file packet mode writes in the work folder, as far as it can be told
// without writing.
std::string NewFileState(const std::string& dosName, bool workGiven, bool workExists) {
  if (!workGiven) return dosName + " (no work folder given)";
  const std::string named = dosName + " -> " + host::HostPathOf(dosName);
  if (!workExists) return named + ": cannot be written: the work folder does not exist";
  if (host::IsReadOnlyFile(dosName)) {
    return named + ": cannot be written: a read-only file of that name";
  }
  return named + ": written and listed";
}

Record CopyRow(const CopyAttempt& attempt) {
  return {Text("option", std::string(1, attempt.Option)),
          attempt.Bulletin > 0 ? Number("bulletin", attempt.Bulletin) : Null("bulletin"),
          Text("source", attempt.Source),
          Text("host path", attempt.SourceHostPath),
          Text("as", attempt.As),
          attempt.Copied ? Flag("copied", *attempt.Copied) : Null("copied"),
          Text("why", attempt.Why)};
}

// The packet plan's lines of the summary, its copies, and the control file's
// decision.
void AddPacketPlan(Report& report, const Node& node, const BoardArguments& arguments, bool json,
                   Record& controlFile) {
  Record& r = report.Summary;
  const FoundConfiguration found = FindConfiguration();
  r.push_back(Text("door program", found.DoorPath));
  r.push_back(Text("configuration file", found.HostPath.empty() ? "(not found)" : found.HostPath));
  r.push_back({"configuration tried", TextList(found.Tried, json), !json});
  RowList copies{"copies", {}};
  if (found.HostPath.empty()) {
    controlFile = {Flag("rewritten", false),
                   Text("why", "configuration file not found: the door stops before packet mode")};
    report.Lists.push_back(std::move(copies));
    return;
  }
  const ProgramConfiguration& config = found.Config;
  r.push_back(Text("config line 1 location", config.BoardLocation));
  r.push_back(Text("config line 2 phone", config.BoardPhone));
  r.push_back(Text("config line 3 options", config.PacketOptions));
  r.push_back(Text("config line 4 flags", config.BulletinFlags));

  // The work folder and the file list, read with the door's command-line rule.
  const bool workGiven = arguments.WorkFolder.has_value();
  const CommandLine line =
      ParseCommandLine(arguments.WorkFolder.value_or("") + " " + arguments.FileList.value_or(""));
  const bool workExists = workGiven && WorkFolderExists(line.WorkDirectory);
  if (!workGiven) {
    r.push_back(Text("work folder", "(none given)"));
  } else {
    const std::string path = line.WorkDirectory.empty() ? host::AbsoluteHostPath(".")
                                                        : host::HostPathOf(line.WorkDirectory);
    r.push_back(Text("work folder",
                     (line.WorkDirectory.empty() ? "(the node folder)" : line.WorkDirectory) +
                         " -> " + path + (workExists ? " (there)" : " (does not exist)")));
  }
  if (!arguments.FileList) {
    r.push_back(Text("file list", "(none given)"));
  } else {
    r.push_back(Text("file list", line.FileListName + " -> " + host::HostPathOf(line.FileListName) +
                                      (host::CanOpenForReading(line.FileListName)
                                           ? " (there: the lines go at its end)"
                                           : " (not there: packet mode creates it)")));
  }

  ControlFileDecision decision = DecideControlFile(config, node.Config, node.Names, node.Table);
  if (decision.Rewritten && workGiven && !workExists) {
    decision = {false, "the work folder does not exist"};
  }
  // Read as packet mode reads it, which leaves one it cannot read alone.
  if (decision.Rewritten && workGiven && !ReadControlLines(line.ControlFilePath)) {
    decision = {false, "the old CONTROL.DAT cannot be read"};
  }
  r.push_back(Text("CONTROL.DAT", decision.Rewritten
                                      ? "rewritten (" + decision.Why + ")"
                                      : "left as the board wrote it: " + decision.Why));
  controlFile = {Flag("rewritten", decision.Rewritten), Text("why", decision.Why)};
  r.push_back(Text("DOOR.ID", HasOption(config, 'D')
                                  ? NewFileState(line.DoorIdPath, workGiven, workExists)
                                  : "not written: option D not given"));
  r.push_back(Text("NEWFILES.DAT", !workGiven ? "unknown: no work folder given"
                                   : host::CanOpenForReading(line.NewFilesPath)
                                       ? line.NewFilesPath + ": there, listed"
                                       : line.NewFilesPath + ": not there, not listed"));

  CopyContext context;
  context.WorkDirectory = line.WorkDirectory;
  context.LastCallDate = LastCallDate(node.User);
  context.LastCallTime = LastCallTime(node.User);
  for (const CopyAttempt& attempt :
       PlanPacketCopies(context, config, node.Config, node.Table, workGiven)) {
    copies.Rows.push_back(CopyRow(attempt));
  }
  report.Lists.push_back(std::move(copies));
}

}  // namespace

int InspectBoard(const BoardArguments& arguments, bool json) {
  int code = kDone;
  const std::optional<Node> loaded = LoadNode(arguments.NodeFolder, code);
  if (!loaded) return code;
  const Node& node = *loaded;
  const HostConfiguration& config = node.Config;
  const UserDoorFile& user = node.User;
  const std::vector<std::int64_t> listed = ListedConferences(node.Table, config.HighestConference);
  const std::int64_t recordSize = ConferenceRecordSize(node.Names);

  Report report;
  std::string pcboard = node.HostOpened ? "read" : "does not open: every value is empty";
  if (config.LfWithoutCr) pcboard = "LF line ends without CR: every value reads empty";
  if (node.HostUnreadable) pcboard = "cannot be read: every value is empty";
  Record& r = report.Summary;
  r = {
      Text("PCBOARD.DAT", pcboard),
      Text("line 31 names file", Resolved(ConferenceNamesPath(config))),
      Text("line 36 welcome", Resolved(config.WelcomeFile)),
      Text("line 47 goodbye", Resolved(config.GoodbyeFile)),
      Flag("line 81 subscription mode", config.SubscriptionMode),
      Number("line 108 highest conference", config.HighestConference),
      Text("line 251 packet name", config.PacketName + " (the reply file is the work folder + " +
                                       config.PacketName + ".MSG)"),
      Text("caller", TrimRight(UpToNul(CallerName(user)))),
      Number("security level", SecurityLevel(user)),
  };
  AddDate(r, "expiry date", ExpiryDate(user), json);
  r.insert(r.end(), {
                        Flag("registration expired", node.Standing.RegistrationExpired),
                        Number("effective level", node.Standing.EffectiveLevel),
                        Number("user file conferences", ConferenceCount(user)),
                        Number("names file records", ConferenceRecordCount(node.Names, recordSize)),
                    });
  std::string accessible;
  for (const std::int64_t k : listed) {
    accessible += (accessible.empty() ? "" : json ? ", " : " ") + std::to_string(k);
  }
  r.push_back({"listed in CONTROL.DAT", json ? "[" + accessible + "]" : accessible, !json});

  RowList conferences{"conferences", {}};
  // A names file that could not be read shows nothing of its records: the
  // door goes as without it.
  const std::int64_t rows =
      node.Table.NamesReadError != 0
          ? 0
          : std::max<std::int64_t>(ConferenceRecordCount(node.Names, recordSize),
                                   config.HighestConference + 1);
  io::ReadWindow window = io::MakeReadWindow(node.Names, kNamesReadWindow);
  for (std::int64_t k = 0; k < rows; ++k) {
    const auto record = ReadConferenceRecord(window, recordSize, k);
    Record row = ConferenceColumns(k, record.value_or(ConferenceRecord{}));
    const AccessFacts facts = FactsOf(user, node.Standing, record.value_or(ConferenceRecord{}), k);
    const bool isListed = std::binary_search(listed.begin(), listed.end(), k);  // in order
    AddCallerColumns(
        row, user, k, facts, isListed,
        ConferenceAccessReason(k, node.Table, user, node.Names, config.HighestConference));
    conferences.Rows.push_back(std::move(row));
  }
  // Records that could not be read are not shown as empty ones.
  if (window.Error != 0) {
    host::ReportCannotRead(ConferenceNamesPath(config), node.Names, window.Error);
    conferences.Rows.clear();
  }
  report.Lists.push_back(std::move(conferences));

  Record controlFile;
  AddPacketPlan(report, node, arguments, json, controlFile);
  report.Top.push_back({"accessible", "[" + accessible + "]", false});
  report.Top.push_back({"controlFile", JsonObject(controlFile), false});
  PrintReport(report, json);
  return kDone;
}

}  // namespace orvanex::inspect
