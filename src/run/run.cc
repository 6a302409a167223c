#include "run/run.h"

#include "packet/bulletins.h"
#include "packet/control_file.h"
#include "packet/copying.h"
#include "packet/door_id.h"
#include "packet/file_list.h"
#include "platform/host.h"
#include "reply/apply_changes.h"
#include "reply/reply_scan.h"
#include "run/command_line.h"
#include "settings/door_record.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"
#include "util/dates.h"
#include "util/text.h"

namespace orvanex {
namespace {

// What the board's conference names file gave the run.
struct ConferenceNames {
  std::string Path;    // as the console shows it
  bool Known = false;  // the door can tell which conferences the caller may use
};

void RunReplyMode(const CommandLine& line, const HostConfiguration& hostConfig,
                  const ConferenceTable& table, const ConferenceNames& names, UserDoorFile& user) {
  // Without the names file no request can be judged: the reply keeps them all.
  // A USERS.SYS that cannot take the changes gets none, and the reply keeps
  // the requests too.
  ReplyScanMode mode = ReplyScanMode::Filter;
  if (!names.Known) {
    mode = ReplyScanMode::LeaveAlone;
  } else if (!UserFileMisfit(user).empty()) {
    mode = ReplyScanMode::ReadOnly;
  }
  ReplyScanResult scan =
      ScanReplyFile(line.WorkDirectory, hostConfig.PacketName, table, user.SelectedBits, mode);
  if (!names.Known) {
    host::PrintDiagnostic("orvanex: without the conference names file " + names.Path +
                          ", the control messages are left in the reply");
  }
  ApplyConferenceChanges(scan, line.UserFileName, user);
}

void RunPacketMode(const CommandLine& line, const ProgramConfiguration& config,
                   const HostConfiguration& hostConfig, const DoorRecord& door,
                   const UserDoorFile& user, const ConferenceTable& table,
                   const ConferenceNames& names) {
  // Without the names file the board's own CONTROL.DAT, which lists what the
  // board knows, is better than a list the door cannot make.
  if (HasOption(config, 'C') && !names.Known) {
    host::PrintDiagnostic("orvanex: without the conference names file " + names.Path +
                          ", CONTROL.DAT is left as the board wrote it");
  }
  if (HasOption(config, 'C') && names.Known) {
    WriteControlFile(line.ControlFilePath, config, door, user, table, hostConfig.HighestConference);
  } else {
    host::Print("Writing ");
  }
  host::Print(line.FileListName + " ... ");
  FileList list = OpenFileList(line.FileListName);
  if (HasOption(config, 'D')) {
    host::PrintLine(line.DoorIdPath + " ... ");
    WriteDoorId(line.DoorIdPath, list);
  } else {
    host::PrintLine();
  }

  CopyContext context;
  context.WorkDirectory = line.WorkDirectory;
  context.LastCallDate = LastCallDate(user);
  context.LastCallTime = LastCallTime(user);
  context.List = &list;
  CopyPacketFiles(context, config, hostConfig, table, line.NewFilesPath);
  if (HasOption(config, 'B')) ScanBulletins(context, config.BulletinFlags, table.MainBulletinList);
  CloseFileList(list);
  host::PrintLine();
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

// Only where the host maps DOS drives to its own folders.
constexpr std::string_view kDriveUsage[] = {
    "",
    "Drives: a DOS name C:\\... is looked up in the folder that the environment",
    "variable ORVANEX_DRIVE_C names; likewise for every drive letter.",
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

int Run(std::string_view commandTail, std::string_view executablePath) {
  switch (RequestOf(commandTail)) {
    case Request::Version:
      host::PrintHostLine(kVersion);
      return 0;
    case Request::Help:
      host::PrintHostLine(kBanner);
      for (std::string_view line : kUsage) host::PrintHostLine(line);
      if (const auto systemFile = host::SystemConfigurationFile()) {
        host::PrintHostLine("Without ORVANEX_CFG and none beside the program: " + *systemFile + ".");
      }
      if (host::MapsDrives()) {
        for (std::string_view line : kDriveUsage) host::PrintHostLine(line);
      }
      return 0;
    case Request::Run:
      break;
  }
  const CommandLine line = ParseCommandLine(commandTail);
  ReportReplyModeInsideWord(line);
  const ConfigLocation location = LocateProgramConfiguration(
      executablePath, host::EnvironmentValue("*.CFG"), host::EnvironmentValue("ORVANEX_CFG"),
      host::SystemConfigurationFile());
  host::PrintLine(kBanner);

  const auto config = ReadProgramConfiguration(location);
  if (!config) return 0;
  const HostConfiguration hostConfig = ReadHostConfiguration();
  const auto door = ReadDoorRecord();
  if (!door) return 0;
  auto user = ReadUserDoorFile(line.UserFileName);
  if (!user) return 0;
  const host::Date today = host::Today();
  ConferenceNames names{ConferenceNamesPath(hostConfig)};
  host::Print("Reading " + names.Path + " ... ");
  const host::File namesFile = host::OpenForReading(names.Path);
  host::ReportCannotOpen(names.Path, namesFile);
  names.Known = HasConferenceNames(hostConfig, namesFile);
  const ConferenceTable table = BuildConferenceTable(
      namesFile, hostConfig, *user, DayNumberOfDate(today.Year, today.Month, today.Day));

  if (line.ReplyModePosition != 0) {
    RunReplyMode(line, hostConfig, table, names, *user);
  } else {
    RunPacketMode(line, *config, hostConfig, *door, *user, table, names);
  }
  host::PrintLine(kFarewell);
  return 0;
}

}  // namespace orvanex
