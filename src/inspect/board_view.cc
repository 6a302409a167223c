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

// A host path as JSON gives it: absolute, without "." and ".." parts.
std::string NormalPath(const host::Context& cx, const host::HostPath& hostPath) {
  return NormalizedHostPath(host::AbsoluteHostPath(cx, hostPath).Text());
}

// A host path for JSON, normalised; null for no file.
Field HostPathField(const host::Context& cx, Name name, const host::HostPath& hostPath) {
  if (hostPath.Empty()) return Null(std::move(name));
  return Verbatim(std::move(name), NormalPath(cx, hostPath));
}

// ---- The names PCBOARD.DAT gives

// A name of PCBOARD.DAT as the door resolves it: where it leads, and whether
// it opens. No name opens nothing.
struct Resolution {
  std::string DosName;
  host::File File;
};

Resolution Resolve(const host::Context& cx, std::string_view dosName) {
  return {std::string(dosName), dosName.empty() ? host::File() : host::OpenForReading(cx, dosName)};
}

// In words: the name, the host path, and whether it opens.
std::string ResolvedWords(const host::Context& cx, const Resolution& name) {
  const host::File& file = name.File;
  if (name.DosName.empty()) return "(no name)";
  if (file.Path.Empty()) return name.DosName + " (refers to no file: drive not mapped)";
  return name.DosName + " -> " + file.Path.Text() +
         (file.IsOpen() ? " (opens)" : " (does not open: " + host::ErrorText(cx, file.Error) + ")");
}

// As data: {"dosName", "hostPath" (null for no file), "opens", "whyNot"
// (null when it opens)}.
Record ResolvedRecord(const host::Context& cx, const Resolution& name) {
  const host::File& file = name.File;
  Record fields{Text("dosName", name.DosName), HostPathField(cx, "hostPath", file.Path),
                Flag("opens", file.IsOpen())};
  if (file.IsOpen()) {
    fields.push_back(Null("whyNot"));
  } else {
    fields.push_back(Text("whyNot", name.DosName.empty()    ? "no name"
                                    : file.Path.Empty() ? "drive not mapped"
                                                            : host::ErrorText(cx, file.Error)));
  }
  return fields;
}

Field ResolvedField(const host::Context& cx, Name label, std::string_view dosName) {
  const Resolution name = Resolve(cx, dosName);
  return Nested(std::move(label), ResolvedRecord(cx, name), ResolvedWords(cx, name));
}

// Line 31. A blank line names no file, which the door does not open; the
// text still shows where the name made of it leads.
Field NamesFileField(const host::Context& cx, const HostConfiguration& config) {
  const Name label{"line 31 names file", "namesFile"};
  if (NamesConferenceFile(config)) return ResolvedField(cx, label, ConferenceNamesPath(config));
  return Nested(label, ResolvedRecord(cx, Resolve(cx, "")),
                ResolvedWords(cx, Resolve(cx, ConferenceNamesPath(config))));
}

// How PCBOARD.DAT was read.
Field PcboardField(const Node& node) {
  const HostConfiguration& config = node.Config;
  std::string words = node.HostOpened ? "read" : "does not open: every value is empty";
  if (config.LfWithoutCr) words = "LF line ends without CR: every value reads empty";
  if (node.HostUnreadable) words = "cannot be read: every value is empty";
  return Nested({"PCBOARD.DAT", "pcboardDat"},
                {Flag("opens", node.HostOpened), Flag("lfWithoutCr", config.LfWithoutCr)}, words);
}

// The node's settings, and the caller as the door judges them.
Record BoardSummary(const host::Context& cx, const Node& node,
                    const std::vector<std::int64_t>& listed) {
  const HostConfiguration& config = node.Config;
  const UserDoorFile& user = node.User;
  return {
      PcboardField(node),
      NamesFileField(cx, config),
      ResolvedField(cx, {"line 36 welcome", "welcome"}, config.WelcomeFile),
      ResolvedField(cx, {"line 47 goodbye", "goodbye"}, config.GoodbyeFile),
      Flag({"line 81 subscription mode", "subscriptionMode"}, config.SubscriptionMode),
      Number({"line 108 highest conference", "highestConference"}, config.HighestConference),
      InWords(Text({"line 251 packet name", "packetName"}, config.PacketName),
              config.PacketName + " (the reply file is the work folder + " + config.PacketName +
                  ".MSG)"),
      Text("caller", TrimRight(UpToNul(CallerName(user)))),
      Number("security level", SecurityLevel(user)),
      Date("expiry date", ExpiryDate(user)),
      Flag("registration expired", node.Table.RegistrationExpired),
      Number("effective level", node.Table.EffectiveLevel),
      Number("user file conferences", ConferenceCount(user)),
      Number("names file records",
             ConferenceRecordCount(node.Names, ConferenceRecordSize(node.Names))),
      Numbers({"listed in CONTROL.DAT", "listedInControlDat"}, listed),
  };
}

// Every record of the names file, and at least every conference up to the
// highest, each with the caller's rule. None when the names file cannot be
// read: the door goes as without it.
RowList ConferenceRows(const host::Context& cx, const Node& node,
                       const std::vector<std::int64_t>& listed) {
  const HostConfiguration& config = node.Config;
  const std::int64_t recordSize = ConferenceRecordSize(node.Names);
  RowList conferences{"conferences", {}};
  const std::int64_t rows =
      !node.Table.NamesRead ? 0
                            : std::max<std::int64_t>(ConferenceRecordCount(node.Names, recordSize),
                                                     config.HighestConference + 1);
  io::ReadWindow window = io::MakeReadWindow(node.Names, kNamesReadWindow);
  for (std::int64_t k = 0; k < rows; ++k) {
    const ConferenceRecord record =
        ReadConferenceRecord(window, recordSize, k).value_or(ConferenceRecord{});
    Record row = ConferenceColumns(k, record);
    const bool isListed = std::binary_search(listed.begin(), listed.end(), k);  // in order
    AddCallerColumns(row, node.User, k, isListed, ConferenceAccessReason(node.Table, k));
    conferences.Rows.push_back(std::move(row));
  }
  // Records that could not be read are not shown as empty ones.
  if (!window.Read) {
    host::ReportCannotRead(cx, ConferenceNamesPath(config), node.Names, window.Read.Error);
    conferences.Rows.clear();
  }
  return conferences;
}

// ---- The configuration file

// The configuration file as the door looks for it.
struct FoundConfiguration {
  host::HostPath DoorPath;         // the door, taken to be beside the inspect tool
  std::vector<host::HostPath> Tried;  // each distinct host path, in order
  host::HostPath Found;               // the one found; empty when none opens
  ProgramConfiguration Config;
};

// Looks for the configuration file in the current folder's view of the
// names, as the door run there would: ORVANEX_CFG alone when set; else beside
// the door, in the folder "*.CFG" names, then the system's own file.
FoundConfiguration FindConfiguration(const host::Context& cx) {
  FoundConfiguration found;
  const std::string tool = host::ExecutablePath(cx).Text();
  const std::size_t slash = tool.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : tool.substr(0, slash + 1);
  const std::string own = tool.substr(folder.size());
  const std::size_t dot = own.rfind('.');
  // The tool's own extension (".exe" on Windows) is the door's too.
  found.DoorPath =
      host::HostPath(folder + "orvanex" + (dot == std::string::npos ? "" : own.substr(dot)));
  const std::optional<std::string> directory = host::EnvironmentValue(cx, "*.CFG");
  const ConfigLocation location = LocateProgramConfiguration(
      found.DoorPath, directory, host::EnvironmentValue(cx, "ORVANEX_CFG"),
      host::SystemConfigurationFile(cx));
  // The door's own places, in its order; those after the one found were not
  // needed.
  found.Tried = ConfigurationPathsTried(cx, location);
  host::File file = OpenProgramConfiguration(cx, location);
  if (!file.IsOpen()) return found;
  found.Found = host::AbsoluteHostPath(cx, file.Path);
  const auto at = std::find(found.Tried.begin(), found.Tried.end(), found.Found);
  if (at != found.Tried.end()) found.Tried.erase(at + 1, found.Tried.end());
  const ConfigurationFile read = ReadConfigurationFrom(std::move(file));
  if (!read.Read) {
    host::ReportCannotRead(cx, location.ConfigFileName.Text(), read.File, read.Read.Error);
  }
  found.Config = read.Config.value_or(ProgramConfiguration{});
  return found;
}

// The configuration file found: its host path, null (not found) in JSON.
Field ConfigurationFileField(const host::Context& cx, const FoundConfiguration& found) {
  const Name label = "configuration file";
  if (found.Found.Empty()) return InWords(Null(label), "(not found)");
  return InWords(HostPathField(cx, label, found.Found), found.Found.Text());
}

// The places looked at: host paths as they are, in JSON normalised.
Field TriedField(const host::Context& cx, const FoundConfiguration& found) {
  std::vector<Value> paths;
  std::string words;
  for (const host::HostPath& path : found.Tried) {
    paths.push_back(HostPathField(cx, "", path).Data);
    words += (words.empty() ? "" : ", ") + path.Text();
  }
  Field tried = List("configuration tried", std::move(paths));
  tried.Data.Words = std::move(words);  // host paths: not decoded
  return tried;
}

// The configuration's four lines.
void AddConfigurationLines(Record& r, const ProgramConfiguration& config) {
  r.push_back(Text({"config line 1 location", "configLocation"}, config.BoardLocation));
  r.push_back(Text({"config line 2 phone", "configPhone"}, config.BoardPhone));
  // The letters are given in JSON as they stand.
  r.push_back(InWords(Verbatim({"config line 3 options", "configOptions"}, config.PacketOptions),
                      config.PacketOptions));
  r.push_back(InWords(Verbatim({"config line 4 flags", "configFlags"}, config.BulletinFlags),
                      config.BulletinFlags));
}

// ---- The work folder and its files

// The work folder and the file list, read with the door's command-line rule.
struct WorkFolder {
  bool Given = false;
  bool Exists = false;
  CommandLine Line;
};

WorkFolder ReadWorkFolder(const host::Context& cx, const BoardArguments& arguments) {
  WorkFolder work;
  work.Given = arguments.WorkFolder.has_value();
  work.Line =
      ParseCommandLine(arguments.WorkFolder.value_or("") + " " + arguments.FileList.value_or(""));
  work.Exists = work.Given && WorkFolderExists(cx, work.Line.WorkDirectory);
  return work;
}

// A file of the work folder as data: {"dosName", "hostPath", "there"}.
Record WorkFileRecord(const host::Context& cx, std::string_view dosName, const host::HostPath& hostPath,
                      bool there) {
  return {Text("dosName", dosName), HostPathField(cx, "hostPath", hostPath), Flag("there", there)};
}

Field WorkFolderField(const host::Context& cx, const WorkFolder& work) {
  const Name label{"work folder", "workFolder"};
  if (!work.Given) return InWords(Null(label), "(none given)");
  const std::string& dosName = work.Line.WorkDirectory;
  const host::HostPath path = dosName.empty() ? host::AbsoluteHostPath(cx, host::HostPath("."))
                                              : host::HostPathOf(cx, dosName);
  return Nested(label, WorkFileRecord(cx, dosName, path, work.Exists),
                (dosName.empty() ? "(the node folder)" : dosName) + " -> " + path.Text() +
                    (work.Exists ? " (there)" : " (does not exist)"));
}

Field FileListField(const host::Context& cx, const BoardArguments& arguments,
                    const WorkFolder& work) {
  const Name label{"file list", "fileList"};
  if (!arguments.FileList) return InWords(Null(label), "(none given)");
  const std::string& dosName = work.Line.FileListName;
  const bool there = host::CanOpenForReading(cx, dosName);
  const host::HostPath path = host::HostPathOf(cx, dosName);
  return Nested(
      label, WorkFileRecord(cx, dosName, path, there),
      dosName + " -> " + path.Text() +
          (there ? " (there: the lines go at its end)" : " (not there: packet mode creates it)"));
}

// Whether packet mode rewrites CONTROL.DAT, and why: the door's decision, then
// the work folder's own reasons.
ControlFileDecision DecideControl(const host::Context& cx, const Node& node,
                                  const ProgramConfiguration& config, const WorkFolder& work) {
  ControlFileDecision decision = DecideControlFile(cx, config, node.Config, node.Names, node.Table);
  if (decision.Rewritten && work.Given && !work.Exists) {
    decision = {false, "the work folder does not exist"};
  }
  // Read as packet mode reads it, which leaves one it cannot read alone.
  if (decision.Rewritten && work.Given && !ReadControlLines(cx, work.Line.ControlFilePath)) {
    decision = {false, "the old CONTROL.DAT cannot be read"};
  }
  return decision;
}

// The decision as data: {"rewritten", "why"}.
Record ControlRecord(const ControlFileDecision& decision) {
  return {Flag("rewritten", decision.Rewritten), Text("why", decision.Why)};
}

Field ControlDatField(const ControlFileDecision& decision) {
  return Nested({"CONTROL.DAT", "controlDat"}, ControlRecord(decision),
                decision.Rewritten ? "rewritten (" + decision.Why + ")"
                                   : "left as the board wrote it: " + decision.Why);
}

// Why packet mode could not write a new file in the work folder, as far as
// it can be told without writing: empty when it can, null (nullopt) when it
// cannot be told.
std::optional<std::string> NewFileProblem(const host::Context& cx, const std::string& dosName,
                                          const WorkFolder& work) {
  if (!work.Given) return std::nullopt;
  if (!work.Exists) return "the work folder does not exist";
  if (host::IsReadOnlyFile(cx, dosName)) return "a read-only file of that name";
  return std::string();
}

// DOOR.ID: {"dosName", "hostPath" (with a work folder), "written" (null when
// unknown), "whyNot"}.
Field DoorIdField(const host::Context& cx, const ProgramConfiguration& config,
                  const WorkFolder& work) {
  const Name label{"DOOR.ID", "doorId"};
  const std::string& dosName = work.Line.DoorIdPath;
  if (!HasOption(config, 'D')) {
    return Nested(
        label,
        {Text("dosName", dosName), Flag("written", false), Text("whyNot", "option D not given")},
        "not written: option D not given");
  }
  const std::optional<std::string> problem = NewFileProblem(cx, dosName, work);
  if (!problem) {
    return Nested(label,
                  {Text("dosName", dosName), Null("hostPath"), Null("written"),
                   Text("whyNot", "no work folder given")},
                  dosName + " (no work folder given)");
  }
  const host::HostPath path = host::HostPathOf(cx, dosName);
  return Nested(
      label,
      {Text("dosName", dosName), HostPathField(cx, "hostPath", path),
       Flag("written", problem->empty()),
       problem->empty() ? Null("whyNot") : Text("whyNot", *problem)},
      dosName + " -> " + path.Text() +
          (problem->empty() ? ": written and listed" : ": cannot be written: " + *problem));
}

Field NewFilesField(const host::Context& cx, const WorkFolder& work) {
  const Name label{"NEWFILES.DAT", "newFilesDat"};
  if (!work.Given) return InWords(Null(label), "unknown: no work folder given");
  const std::string& dosName = work.Line.NewFilesPath;
  const bool there = host::CanOpenForReading(cx, dosName);
  return Nested(label, WorkFileRecord(cx, dosName, host::HostPathOf(cx, dosName), there),
                dosName + (there ? ": there, listed" : ": not there, not listed"));
}

// ---- The copies

Record CopyRow(const host::Context& cx, const CopyAttempt& attempt) {
  return {Text("option", std::string(1, attempt.Option)),
          attempt.Bulletin > 0 ? Number("bulletin", attempt.Bulletin) : Null("bulletin"),
          Text("source", attempt.Source),
          InWords(HostPathField(cx, "host path", attempt.SourceHostPath),
                  attempt.SourceHostPath.Text()),
          Text("as", attempt.As),
          attempt.Copied ? Flag("copied", *attempt.Copied) : Null("copied"),
          Text("why", attempt.Why)};
}

RowList CopyRows(const host::Context& cx, const Node& node, const ProgramConfiguration& config,
                 const WorkFolder& work) {
  CopyContext context;
  context.WorkDirectory = work.Line.WorkDirectory;
  context.LastCallDate = LastCallDate(node.User);
  context.LastCallTime = LastCallTime(node.User);
  RowList copies{"copies", {}};
  for (const CopyAttempt& attempt :
       PlanPacketCopies(cx, context, config, node.Config, node.Table, work.Given)) {
    copies.Rows.push_back(CopyRow(cx, attempt));
  }
  return copies;
}

// The packet plan's lines of the summary and its copies; gives the control
// file's decision.
Record AddPacketPlan(const host::Context& cx, Report& report, const Node& node,
                     const BoardArguments& arguments) {
  Record& r = report.Summary;
  const FoundConfiguration found = FindConfiguration(cx);
  r.push_back(Text("door program", found.DoorPath.Text()));
  r.push_back(ConfigurationFileField(cx, found));
  r.push_back(TriedField(cx, found));
  if (found.Found.Empty()) {
    report.Lists.push_back({"copies", {}});
    return ControlRecord(
        {false, "configuration file not found: the door stops before packet mode"});
  }
  const ProgramConfiguration& config = found.Config;
  AddConfigurationLines(r, config);
  const WorkFolder work = ReadWorkFolder(cx, arguments);
  r.push_back(WorkFolderField(cx, work));
  r.push_back(FileListField(cx, arguments, work));
  const ControlFileDecision decision = DecideControl(cx, node, config, work);
  r.push_back(ControlDatField(decision));
  r.push_back(DoorIdField(cx, config, work));
  r.push_back(NewFilesField(cx, work));
  report.Lists.push_back(CopyRows(cx, node, config, work));
  return ControlRecord(decision);
}

}  // namespace

int InspectBoard(const host::Context& cx, const BoardArguments& arguments, Report& report) {
  const LoadedNode loaded = LoadNode(cx, arguments.NodeFolder);
  if (!loaded.Found) return loaded.ExitCode;
  const Node& node = *loaded.Found;
  const std::vector<std::int64_t> listed =
      ListedConferences(node.Table, node.Config.HighestConference);
  report.Summary = BoardSummary(cx, node, listed);
  report.Lists.push_back(ConferenceRows(cx, node, listed));
  const Record controlFile = AddPacketPlan(cx, report, node, arguments);
  report.Top = {Numbers("accessible", listed), Nested("controlFile", controlFile)};
  return kDone;
}

}  // namespace orvanex::inspect
