// A node as packet mode sees it: the settings, the conferences CONTROL.DAT
// lists and why, and the whole packet plan: the configuration file found,
// CONTROL.DAT, DOOR.ID, the file list and every copy.

#include <algorithm>
#include <optional>
#include <vector>

#include "inspect/node.h"
#include "inspect/packet_plan.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "packet/control_file.h"
#include "reply/refusal.h"
#include "settings/command_line.h"
#include "settings/program_config.h"
#include "util/cp437.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

// One line of the summary: in text a label and its words; in JSON a key of
// letters only and a value of its own (an object, a number, a list), which
// scripts read without parsing words.
Field Line(bool json, std::string label, std::string_view words, std::string key,
           std::string value) {
  if (json) return {std::move(key), std::move(value), false};
  return Text(std::move(label), words);
}

// A host path as JSON gives it: absolute, without "." and ".." parts.
std::string JsonHostPath(const host::Context& cx, std::string_view hostPath) {
  return Json(NormalizedHostPath(host::AbsoluteHostPath(cx, hostPath)));
}

// "hostPath" for JSON: absolute and normalised, or null for no file.
Field HostPathField(const host::Context& cx, std::string_view hostPath) {
  if (hostPath.empty()) return Null("hostPath");
  return {"hostPath", JsonHostPath(cx, hostPath), false};
}

// A name of PCBOARD.DAT as the door resolves it: the host path, and whether
// it opens.
std::string Resolved(const host::Context& cx, std::string_view dosName) {
  if (dosName.empty()) return "(no name)";
  const host::File file = host::OpenForReading(cx, dosName);
  if (file.HostPath.empty()) return std::string(dosName) + " (refers to no file: drive not mapped)";
  return std::string(dosName) + " -> " + file.HostPath +
         (file.IsOpen() ? " (opens)" : " (does not open: " + host::ErrorText(cx, file.Error) + ")");
}

// The same for JSON: {"dosName", "hostPath" (null for no file), "opens",
// "whyNot" (null when it opens)}.
std::string ResolvedJson(const host::Context& cx, std::string_view dosName) {
  Record fields{Text("dosName", dosName)};
  const host::File file = dosName.empty() ? host::File() : host::OpenForReading(cx, dosName);
  fields.push_back(HostPathField(cx, file.HostPath));
  fields.push_back(Flag("opens", file.IsOpen()));
  if (file.IsOpen()) {
    fields.push_back(Null("whyNot"));
  } else {
    fields.push_back(Text("whyNot", dosName.empty()         ? "no name"
                                    : file.HostPath.empty() ? "drive not mapped"
                                                            : host::ErrorText(cx, file.Error)));
  }
  return JsonObject(fields);
}

// A file of the work folder for JSON: {"dosName", "hostPath", "there"}.
std::string WorkFileJson(const host::Context& cx, std::string_view dosName, bool there) {
  const std::string hostPath = host::HostPathOf(cx, dosName);
  return JsonObject({Text("dosName", dosName), HostPathField(cx, hostPath), Flag("there", there)});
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
FoundConfiguration FindConfiguration(const host::Context& cx) {
  FoundConfiguration found;
  const std::string tool = host::ExecutablePath(cx);
  const std::size_t slash = tool.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : tool.substr(0, slash + 1);
  const std::string own = tool.substr(folder.size());
  const std::size_t dot = own.rfind('.');
  // The tool's own extension (".exe" on Windows) is the door's too.
  found.DoorPath = folder + "orvanex" + (dot == std::string::npos ? "" : own.substr(dot));
  const std::optional<std::string> directory = host::EnvironmentValue(cx, "*.CFG");
  const ConfigLocation location = LocateProgramConfiguration(
      found.DoorPath, directory, host::EnvironmentValue(cx, "ORVANEX_CFG"),
      host::SystemConfigurationFile(cx));
  // The door's own places, in its order; those after the one found were not
  // needed.
  found.Tried = ConfigurationPathsTried(cx, location);
  host::File file = OpenProgramConfiguration(cx, location);
  if (!file.IsOpen()) return found;
  found.HostPath = host::AbsoluteHostPath(cx, file.HostPath);
  const auto at = std::find(found.Tried.begin(), found.Tried.end(), found.HostPath);
  if (at != found.Tried.end()) found.Tried.erase(at + 1, found.Tried.end());
  found.Config = ReadConfigurationLines(cx, std::move(file), location.ConfigFileName)
                     .value_or(ProgramConfiguration{});
  return found;
}

// Host paths, in JSON normalised.
std::string TextList(const host::Context& cx, const std::vector<std::string>& items, bool json) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += json ? JsonHostPath(cx, item) : item;
  }
  return json ? "[" + text + "]" : text;
}

// Why packet mode could not write a new file in the work folder, as far as
// it can be told without writing: empty when it can, null (nullopt) when it
// cannot be told.
std::optional<std::string> NewFileProblem(const host::Context& cx, const std::string& dosName,
                                          bool workGiven, bool workExists) {
  if (!workGiven) return std::nullopt;
  if (!workExists) return "the work folder does not exist";
  if (host::IsReadOnlyFile(cx, dosName)) return "a read-only file of that name";
  return std::string();
}

// The same in words.
std::string NewFileState(const host::Context& cx, const std::string& dosName, bool workGiven,
                         bool workExists) {
  const std::optional<std::string> problem = NewFileProblem(cx, dosName, workGiven, workExists);
  if (!problem) return dosName + " (no work folder given)";
  const std::string named = dosName + " -> " + host::HostPathOf(cx, dosName);
  if (!problem->empty()) return named + ": cannot be written: " + *problem;
  return named + ": written and listed";
}

// The same for JSON: {"dosName", "hostPath", "written" (null when unknown),
// "whyNot"}.
std::string NewFileJson(const host::Context& cx, const std::string& dosName, bool workGiven,
                        bool workExists) {
  const std::optional<std::string> problem = NewFileProblem(cx, dosName, workGiven, workExists);
  const std::string hostPath = problem ? host::HostPathOf(cx, dosName) : "";
  Record fields{Text("dosName", dosName), HostPathField(cx, hostPath)};
  if (!problem) {
    fields.push_back(Null("written"));
    fields.push_back(Text("whyNot", "no work folder given"));
  } else {
    fields.push_back(Flag("written", problem->empty()));
    fields.push_back(problem->empty() ? Null("whyNot") : Text("whyNot", *problem));
  }
  return JsonObject(fields);
}

Record CopyRow(const host::Context& cx, const CopyAttempt& attempt, bool json) {
  Field hostPath =
      json ? HostPathField(cx, attempt.SourceHostPath) : Text("host path", attempt.SourceHostPath);
  return {Text("option", std::string(1, attempt.Option)),
          attempt.Bulletin > 0 ? Number("bulletin", attempt.Bulletin) : Null("bulletin"),
          Text("source", attempt.Source),
          std::move(hostPath),
          Text("as", attempt.As),
          attempt.Copied ? Flag("copied", *attempt.Copied) : Null("copied"),
          Text("why", attempt.Why)};
}

// The packet plan's lines of the summary, its copies, and the control file's
// decision.
void AddPacketPlan(const host::Context& cx, Report& report, const Node& node,
                   const BoardArguments& arguments, bool json, Record& controlFile) {
  Record& r = report.Summary;
  const FoundConfiguration found = FindConfiguration(cx);
  r.push_back(Text("door program", found.DoorPath));
  if (json) {
    r.push_back(found.HostPath.empty()
                    ? Null("configuration file")
                    : Field{"configuration file", JsonHostPath(cx, found.HostPath), false});
  } else {
    r.push_back(
        Text("configuration file", found.HostPath.empty() ? "(not found)" : found.HostPath));
  }
  r.push_back({"configuration tried", TextList(cx, found.Tried, json), !json});
  RowList copies{"copies", {}};
  if (found.HostPath.empty()) {
    controlFile = {Flag("rewritten", false),
                   Text("why", "configuration file not found: the door stops before packet mode")};
    report.Lists.push_back(std::move(copies));
    return;
  }
  const ProgramConfiguration& config = found.Config;
  r.push_back(Line(json, "config line 1 location", config.BoardLocation, "configLocation",
                   Json(Cp437ToUtf8(config.BoardLocation))));
  r.push_back(Line(json, "config line 2 phone", config.BoardPhone, "configPhone",
                   Json(Cp437ToUtf8(config.BoardPhone))));
  r.push_back(Line(json, "config line 3 options", config.PacketOptions, "configOptions",
                   Json(config.PacketOptions)));
  r.push_back(Line(json, "config line 4 flags", config.BulletinFlags, "configFlags",
                   Json(config.BulletinFlags)));

  // The work folder and the file list, read with the door's command-line rule.
  const bool workGiven = arguments.WorkFolder.has_value();
  const CommandLine line =
      ParseCommandLine(arguments.WorkFolder.value_or("") + " " + arguments.FileList.value_or(""));
  const bool workExists = workGiven && WorkFolderExists(cx, line.WorkDirectory);
  if (!workGiven) {
    r.push_back(Line(json, "work folder", "(none given)", "workFolder", "null"));
  } else {
    const std::string path = line.WorkDirectory.empty() ? host::AbsoluteHostPath(cx, ".")
                                                        : host::HostPathOf(cx, line.WorkDirectory);
    r.push_back(Line(json, "work folder",
                     (line.WorkDirectory.empty() ? "(the node folder)" : line.WorkDirectory) +
                         " -> " + path + (workExists ? " (there)" : " (does not exist)"),
                     "workFolder",
                     JsonObject({Text("dosName", line.WorkDirectory), HostPathField(cx, path),
                                 Flag("there", workExists)})));
  }
  if (!arguments.FileList) {
    r.push_back(Line(json, "file list", "(none given)", "fileList", "null"));
  } else {
    const bool there = host::CanOpenForReading(cx, line.FileListName);
    r.push_back(Line(
        json, "file list",
        line.FileListName + " -> " + host::HostPathOf(cx, line.FileListName) +
            (there ? " (there: the lines go at its end)" : " (not there: packet mode creates it)"),
        "fileList", WorkFileJson(cx, line.FileListName, there)));
  }

  ControlFileDecision decision = DecideControlFile(cx, config, node.Config, node.Names, node.Table);
  if (decision.Rewritten && workGiven && !workExists) {
    decision = {false, "the work folder does not exist"};
  }
  // Read as packet mode reads it, which leaves one it cannot read alone.
  if (decision.Rewritten && workGiven && !ReadControlLines(cx, line.ControlFilePath)) {
    decision = {false, "the old CONTROL.DAT cannot be read"};
  }
  controlFile = {Flag("rewritten", decision.Rewritten), Text("why", decision.Why)};
  r.push_back(Line(json, "CONTROL.DAT",
                   decision.Rewritten ? "rewritten (" + decision.Why + ")"
                                      : "left as the board wrote it: " + decision.Why,
                   "controlDat", JsonObject(controlFile)));
  const bool doorId = HasOption(config, 'D');
  r.push_back(Line(json, "DOOR.ID",
                   doorId ? NewFileState(cx, line.DoorIdPath, workGiven, workExists)
                          : "not written: option D not given",
                   "doorId",
                   doorId ? NewFileJson(cx, line.DoorIdPath, workGiven, workExists)
                          : JsonObject({Text("dosName", line.DoorIdPath), Flag("written", false),
                                        Text("whyNot", "option D not given")})));
  const bool newFiles = workGiven && host::CanOpenForReading(cx, line.NewFilesPath);
  r.push_back(Line(json, "NEWFILES.DAT",
                   !workGiven ? "unknown: no work folder given"
                   : newFiles ? line.NewFilesPath + ": there, listed"
                              : line.NewFilesPath + ": not there, not listed",
                   "newFilesDat",
                   workGiven ? WorkFileJson(cx, line.NewFilesPath, newFiles) : "null"));

  CopyContext context;
  context.WorkDirectory = line.WorkDirectory;
  context.LastCallDate = LastCallDate(node.User);
  context.LastCallTime = LastCallTime(node.User);
  for (const CopyAttempt& attempt :
       PlanPacketCopies(cx, context, config, node.Config, node.Table, workGiven)) {
    copies.Rows.push_back(CopyRow(cx, attempt, json));
  }
  report.Lists.push_back(std::move(copies));
}

}  // namespace

int InspectBoard(const host::Context& cx, const BoardArguments& arguments, bool json) {
  int code = kDone;
  const std::optional<Node> loaded = LoadNode(cx, arguments.NodeFolder, code);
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
  const std::string namesFile = NamesConferenceFile(config) ? ConferenceNamesPath(config) : "";
  r = {
      Line(json, "PCBOARD.DAT", pcboard, "pcboardDat",
           JsonObject({Flag("opens", node.HostOpened), Flag("lfWithoutCr", config.LfWithoutCr)})),
      Line(json, "line 31 names file", Resolved(cx, ConferenceNamesPath(config)), "namesFile",
           ResolvedJson(cx, namesFile)),
      Line(json, "line 36 welcome", Resolved(cx, config.WelcomeFile), "welcome",
           ResolvedJson(cx, config.WelcomeFile)),
      Line(json, "line 47 goodbye", Resolved(cx, config.GoodbyeFile), "goodbye",
           ResolvedJson(cx, config.GoodbyeFile)),
      json ? Flag("subscriptionMode", config.SubscriptionMode)
           : Flag("line 81 subscription mode", config.SubscriptionMode),
      json ? Number("highestConference", config.HighestConference)
           : Number("line 108 highest conference", config.HighestConference),
      Line(json, "line 251 packet name",
           config.PacketName + " (the reply file is the work folder + " + config.PacketName +
               ".MSG)",
           "packetName", Json(Cp437ToUtf8(config.PacketName))),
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
  r.push_back({json ? "listedInControlDat" : "listed in CONTROL.DAT",
               json ? "[" + accessible + "]" : accessible, !json});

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
        ConferenceAccessReason(cx, k, node.Table, user, node.Names, config.HighestConference));
    conferences.Rows.push_back(std::move(row));
  }
  // Records that could not be read are not shown as empty ones.
  if (window.Error != 0) {
    host::ReportCannotRead(cx, ConferenceNamesPath(config), node.Names, window.Error);
    conferences.Rows.clear();
  }
  report.Lists.push_back(std::move(conferences));

  Record controlFile;
  AddPacketPlan(cx, report, node, arguments, json, controlFile);
  report.Top.push_back({"accessible", "[" + accessible + "]", false});
  report.Top.push_back({"controlFile", JsonObject(controlFile), false});
  PrintReport(cx, report, json);
  return kDone;
}

}  // namespace orvanex::inspect
