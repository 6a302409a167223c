#include "run/run.h"

#include "packet/bulletins.h"
#include "packet/control_file.h"
#include "packet/copying.h"
#include "packet/file_list.h"
#include "platform/host.h"
#include "reply/apply_changes.h"
#include "reply/reply_scan.h"
#include "run/command_line.h"
#include "run/door_record.h"
#include "run/host_config.h"
#include "run/program_config.h"
#include "user/conference_table.h"
#include "user/user_file.h"
#include "util/dates.h"

namespace orvanex {
namespace {

void RunReplyMode(const CommandLine& line, const HostConfiguration& hostConfig,
                  const ConferenceTable& table, UserDoorFile& user) {
  const ReplyScanResult scan =
      ScanReplyFile(line.WorkDirectory, hostConfig.PacketName, table, user.SelectedBits);
  ApplyConferenceChanges(scan, line.UserFileName, user);
}

void RunPacketMode(const CommandLine& line, const ProgramConfiguration& config,
                   const HostConfiguration& hostConfig, const DoorRecord& door,
                   const UserDoorFile& user, const ConferenceTable& table) {
  if (HasOption(config, 'C')) {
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
  context.LastCallDate = U16Field(user, kLastCallDateOffset);
  context.LastCallTime = TextField(user, kLastCallTimeOffset, 6);
  context.List = &list;
  CopyPacketFiles(context, config, hostConfig, table, line.NewFilesPath);
  if (HasOption(config, 'B')) ScanBulletins(context, config.BulletinFlags, table.MainBulletinList);
  list.File.Close();
  host::PrintLine();
}

}  // namespace

int Run(std::string_view commandTail, std::string_view executablePath) {
  const CommandLine line = ParseCommandLine(commandTail);
  const ConfigLocation location =
      LocateProgramConfiguration(executablePath, host::EnvironmentValue("*.CFG"));
  host::PrintLine(kBanner);

  const auto config = ReadProgramConfiguration(location);
  if (!config) return 0;
  const HostConfiguration hostConfig = ReadHostConfiguration();
  const auto door = ReadDoorRecord();
  if (!door) return 0;
  auto user = ReadUserDoorFile(line.UserFileName);
  if (!user) return 0;
  const host::Date today = host::Today();
  const ConferenceTable table =
      BuildConferenceTable(hostConfig, *user, DayNumberOfDate(today.Year, today.Month, today.Day));

  if (line.ReplyModePosition != 0) {
    RunReplyMode(line, hostConfig, table, *user);
  } else {
    RunPacketMode(line, *config, hostConfig, *door, *user, table);
  }
  host::PrintLine(kFarewell);
  return 0;
}

}  // namespace orvanex
