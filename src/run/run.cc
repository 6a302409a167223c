#include "run/run.h"

#include "packet/bulletins.h"
#include "packet/control_file.h"
#include "packet/copy_list.h"
#include "packet/copying.h"
#include "packet/door_id.h"
#include "packet/file_list.h"
#include "platform/host.h"
#include "reply/apply_changes.h"
#include "reply/reply_scan.h"
#include "run/node_words.h"
#include "run/run_log.h"
#include "settings/command_line.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/log_setting.h"
#include "settings/program_config.h"
#include "user/conference_table.h"
#include "user/node_files.h"
#include "user/user_file.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

// What the board's conference names file gave the run.
struct ConferenceNames {
  std::string Path;     // as the console shows it
  std::string InWords;  // as standard error names it: the path, or why there is none
  bool Known = false;   // the door can tell which conferences the caller may use
};

// Reply mode; gives the log's summary of what it did.
std::string RunReplyMode(const host::Context& cx, const CommandLine& line,
                         const HostConfiguration& hostConfig, const ConferenceTable& table,
                         const ConferenceNames& names, UserDoorFile& user) {
  host::PrintLine(cx);
  host::PrintLine(
      cx, "Processing " + ReplyFilePathOf(line.WorkDirectory, hostConfig.PacketName) + " ... ");
  // Without the names file no request can be judged: the reply keeps them all.
  // A USERS.SYS that cannot take the changes gets none, and the reply keeps
  // the requests too.
  ReplyScanResult scan = ScanReplyFile(cx, line.WorkDirectory, hostConfig.PacketName, table,
                                       user.SelectedBits, ScanModeFor(names.Known, user));
  if (!names.Known) {
    host::Say(cx, "without the conference names file " + names.InWords +
                      ", the control messages are left in the reply");
  }
  // Control messages take the run to USERS.SYS, even when what the scan
  // found of a reply it could not read whole is not stored.
  if (scan.ChangesMade) host::PrintLine(cx, "Writing " + line.UserFileName);
  ReplyFacts facts;
  facts.Outcome = ApplyConferenceChanges(cx, scan, line.UserFileName, user);
  facts.Scan = &scan;
  facts.NamesKnown = names.Known;
  facts.Table = &table;
  facts.User = &user;
  return ReplySummary(CallerForLog(&user), facts);
}

// What the console shows for a screen that was copied.
std::string_view CopiedScreenText(char option) {
  switch (option) {
    case 'W':
      return "WELCOME ... ";
    case 'G':
      return "GOODBYE ... ";
    default:
      return "NEWS ... ";
  }
}

// Packet mode; gives the log's summary of what it did.
std::string RunPacketMode(const host::Context& cx, const CommandLine& line,
                          const ProgramConfiguration& config, const HostConfiguration& hostConfig,
                          const DoorRecord& door, const UserDoorFile& user,
                          const ConferenceTable& table, const ConferenceNames& names,
                          const host::File& namesFile) {
  // Without the names file the board's own CONTROL.DAT, which lists what the
  // board knows, is better than a list the door cannot make.
  const ControlFileDecision decision = DecideControlFile(cx, config, hostConfig, namesFile, table);
  if (HasOption(config, 'C') && !decision.Rewritten) {
    host::Say(cx, "without the conference names file " + names.InWords +
                      ", CONTROL.DAT is left as the board wrote it");
  }
  ControlFileOutcome control = ControlFileOutcome::LeftAsTheBoardWroteIt;
  if (decision.Rewritten) {
    // The path's line comes before what its read says, "Writing" before what
    // its write says.
    host::PrintLine(cx, line.ControlFilePath + " ... ");
    const auto carried = ReadControlLines(cx, line.ControlFilePath);
    host::Print(cx, "Writing " + line.ControlFilePath + " ... ");
    control = WriteControlFile(cx, line.ControlFilePath, carried, config, door, user, table,
                               hostConfig.HighestConference);
  } else {
    host::Print(cx, "Writing ");
  }
  host::Print(cx, line.FileListName + " ... ");
  FileList list = OpenFileList(cx, line.FileListName);
  if (HasOption(config, 'D')) {
    host::PrintLine(cx, line.DoorIdPath + " ... ");
    WriteDoorId(cx, line.DoorIdPath, list);
  } else {
    host::PrintLine(cx);
  }

  CopyContext context;
  context.WorkDirectory = line.WorkDirectory;
  context.LastCallDate = LastCallDate(user);
  context.LastCallTime = LastCallTime(user);
  context.List = &list;
  // Each copy is said as it is made, before what the next one says.
  host::Print(cx, "Copying Files ... ");
  CopyPacketFiles(
      cx, context, config, hostConfig, table, line.NewFilesPath,
      [&](const CopyAttempt& copied) { host::Print(cx, CopiedScreenText(copied.Option)); });
  host::PrintLine(cx);
  if (HasOption(config, 'B')) {
    host::Print(cx, "Scanning Bulletins ...");
    ScanBulletins(
        cx, context, config.BulletinFlags, table.MainBulletinList,
        [&](const CopyAttempt& copied) { host::Print(cx, PrintedNumber(copied.Bulletin)); });
  }
  CloseFileList(cx, list);
  host::PrintLine(cx);
  return PacketSummary(CallerForLog(&user), control,
                       ListedConferenceCount(table, hostConfig.HighestConference), list.Added,
                       UncopiedWithoutNames(config, names.Known));
}

constexpr std::string_view kUsage[] = {
    "",
    "The board runs it from the node's folder (PCBOARD.DAT, PCBOARD.SYS, USERS.SYS):",
    "  orvanex C:\\WORK\\ C:\\WORK\\FILES.LST      packet mode: rewrite CONTROL.DAT, write",
    "                                          DOOR.ID, copy screens and bulletins",
    "  orvanex C:\\WORK\\ C:\\WORK\\FILES.LST /I   reply mode: apply the caller's ADD and",
    "                                          DROP messages to USERS.SYS",
    "",
    "Configuration file, four lines:",
    "  1  the board's location (line 2 of CONTROL.DAT)",
    "  2  the board's phone number (line 3 of CONTROL.DAT)",
    "  3  packet options: C control file, D DOOR.ID, W welcome screen,",
    "     N news when newer, F news always, G goodbye screen, B bulletins",
    "  4  one flag per bulletin: Y copy when newer, F copy always",
    "It is the file that the environment variable ORVANEX_CFG names (a host path),",
    "when that is set; otherwise the one beside the program, named like it with",
    "the extension CFG.",
};

constexpr std::string_view kLogUsage[] = {
    "",
    "Log: when the environment variable ORVANEX_LOG names a file (a host path;",
    "a relative one is taken from the node's folder), each run appends to it its",
    "standard-error lines and a line of what it did.",
};

// Where the host maps every DOS drive to a folder of its own.
constexpr std::string_view kDriveUsage[] = {
    "",
    "Drives: a DOS name C:\\... is looked up in the folder that the environment",
    "variable ORVANEX_DRIVE_C names; likewise for every drive letter.",
};

// Where the host has drives of its own, which a variable may map to a folder.
constexpr std::string_view kOwnDriveUsage[] = {
    "",
    "Drives: a DOS name C:\\... is on the drive C: itself, unless the environment",
    "variable ORVANEX_DRIVE_C names a folder (an absolute one, D:\\DOSBOX\\PCB) to",
    "look it up in, as for a board in DOSBox; likewise for every drive letter.",
};

constexpr std::string_view kMoreUsage[] = {
    "",
    "orvanex-inspect shows the board's files as the door reads them and says why",
    "a caller gets each conference (orvanex-inspect --help). More in the manual",
    "pages orvanex(1) and orvanex-inspect(1), or README.TXT beside the Windows",
    "programs.",
};

enum class Request { Run, Help, Version };

// The tail asks for help or the version when it is nothing but one of these.
Request RequestOf(std::string_view tail) {
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t')) tail.remove_suffix(1);
  const std::string word = UpperCase(tail);
  if (word == "/?" || word == "-H" || word == "--HELP") return Request::Help;
  if (word == "--VERSION") return Request::Version;
  return Request::Run;
}

}  // namespace

int Run(const host::Context& cx, std::string_view commandTail,
        const host::HostPath& executablePath) {
  switch (RequestOf(commandTail)) {
    case Request::Version:
      host::PrintHostLine(cx, kVersion);
      return 0;
    case Request::Help:
      host::PrintHostLine(cx, kBanner);
      for (std::string_view line : kUsage) host::PrintHostLine(cx, line);
      if (const auto systemFile = host::SystemConfigurationFile(cx)) {
        host::PrintHostLine(
            cx, "Without ORVANEX_CFG and none beside the program: " + systemFile->Text() + ".");
      }
      for (std::string_view line : kLogUsage) host::PrintHostLine(cx, line);
      if (host::MapsDrives(cx)) {
        for (std::string_view line : kDriveUsage) host::PrintHostLine(cx, line);
      } else {
        for (std::string_view line : kOwnDriveUsage) host::PrintHostLine(cx, line);
      }
      for (std::string_view line : kMoreUsage) host::PrintHostLine(cx, line);
      return 0;
    case Request::Run:
      break;
  }
  OpenLogNamedByEnvironment(cx);
  const CommandLine line = ParseCommandLine(commandTail);
  ReportReplyModeInsideWord(cx, line);
  ReportNoWorkFolder(cx, line);
  const bool replyMode = line.ReplyModePosition != 0;
  const ConfigLocation location = LocateProgramConfiguration(
      executablePath, host::EnvironmentValue(cx, "*.CFG"),
      host::EnvironmentValue(cx, "ORVANEX_CFG"), host::SystemConfigurationFile(cx));
  host::PrintLine(cx, kBanner);

  // Said before the file is looked for: an open may say a line of its own.
  host::Print(cx, "Reading Configuration File ... ");
  const ConfigurationFile configFile = ReadProgramConfiguration(cx, location);
  if (!SayProgramConfiguration(cx, location, configFile)) {
    // A file that opened and still ends the run is one that cannot be read.
    host::Log(cx, StoppedSummary(replyMode, location.ConfigFileName.Text(), configFile.Opened));
    return 0;
  }
  const ProgramConfiguration& config = *configFile.Config;
  // Each file is said as it is read, in the door's words.
  bool doorRead = false;
  bool userRead = false;
  NodeFiles node = ReadNodeFiles(cx, line.UserFileName, [&](NodeStep step, const NodeFiles& read) {
    switch (step) {
      case NodeStep::HostConfigurationRead:
        SayHostConfiguration(cx, read.HostFile.File, read.HostFile.Read, read.Config);
        break;
      case NodeStep::DoorRecordRead:
        doorRead = SayDoorRecord(cx, read.DoorFile.File, read.DoorFile.Opened, read.Door);
        break;
      case NodeStep::UserFileRead:
        userRead = SayUserDoorFile(cx, line.UserFileName, read.UserFile.File, read.UserFile.Opened,
                                   read.UserFile.Read, read.User);
        break;
      case NodeStep::NamesFileNext:
        host::Print(cx, "Reading " + ConferenceNamesPath(read.Config) + " ... ");
        break;
    }
  });
  const HostConfiguration& hostConfig = node.Config;
  // A file that opened and still ends the run is one that cannot be read.
  if (!doorRead) {
    host::Log(cx, StoppedSummary(replyMode, kDoorRecordFile, node.DoorFile.Opened));
    return 0;
  }
  const DoorRecord& door = node.Door;
  if (!userRead) {
    host::Log(cx, StoppedSummary(replyMode, line.UserFileName, node.UserFile.Opened,
                                 CallerForLog(nullptr, &door)));
    return 0;
  }
  UserDoorFile& user = node.User;
  ConferenceNames names{ConferenceNamesPath(hostConfig), ConferenceNamesInWords(hostConfig)};
  const host::File& namesFile = node.Names;
  host::ReportCannotOpen(cx, names.Path, namesFile);
  const ConferenceTable& table = node.Table;
  if (!table.NamesRead) {
    host::ReportCannotRead(cx, names.Path, namesFile, table.NamesRead.Error);
  }
  names.Known = ConferenceNamesProblem(cx, hostConfig, namesFile, table).empty();

  const std::string summary =
      replyMode ? RunReplyMode(cx, line, hostConfig, table, names, user)
                : RunPacketMode(cx, line, config, hostConfig, door, user, table, names, namesFile);
  host::PrintLine(cx, kFarewell);
  host::Log(cx, summary);
  return 0;
}

}  // namespace orvanex
