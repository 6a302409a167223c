// The conference names file, record by record, and a caller's access to each.

#include <limits>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "reply/refusal.h"
#include "user/conference_table.h"
#include "user/node_files.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

// The caller's standing as the door judges it without PCBOARD.DAT.
void AddStanding(Record& summary, const UserDoorFile& user, const ConferenceTable& table) {
  summary.push_back(Flag("registration expired", table.RegistrationExpired));
  summary.push_back(Text("expiry decided", std::string(kNoSubscriptionNote)));
  summary.push_back(Number("effective level", table.EffectiveLevel));
  summary.push_back(Number("user file conferences", ConferenceCount(user)));
}

// Conference k's record, and with a user file the caller's rule for it as
// the table decided it.
Record ConferenceRow(std::int64_t k, const std::optional<ConferenceRecord>& record,
                     const std::optional<UserDoorFile>& user, const ConferenceTable& table) {
  Record row = ConferenceColumns(k, record.value_or(ConferenceRecord{}));
  if (!user) return row;
  AddCallerColumns(row, *user, k, AccessOf(table, k).MayUse, ConferenceAccessReason(table, k));
  return row;
}

}  // namespace

int InspectConferences(const host::Context& cx, const std::string& namesName,
                       const std::optional<std::string>& userName, Report& report) {
  const host::File names = host::OpenForReading(cx, namesName);
  if (!names.IsOpen()) return FileError(cx, "conference names file", namesName, names);
  std::optional<UserDoorFile> user;
  if (userName) {
    user = LoadUserDoorFile(cx, *userName);
    if (!user)
      return FileError(cx, "user door file", *userName, host::OpenForReading(cx, *userName));
  }
  const std::int64_t recordSize = ConferenceRecordSize(names);
  const std::int64_t count = ConferenceRecordCount(names, recordSize);
  // The main conference's two names and the caller's conferences, as the
  // door reads them; no PCBOARD.DAT, so no highest conference to stop at.
  const HostConfiguration config;
  const ConferenceTable table =
      BuildConferenceTable(names, config, user.value_or(UserDoorFile{}), TodayNumber(cx),
                           std::numeric_limits<std::int64_t>::max());
  if (!table.NamesRead) {
    host::ReportCannotRead(cx, namesName, names, table.NamesRead.Error);
    return kFileError;
  }

  report.Summary = {Number("record size", recordSize), Number("conferences", count),
                    Text("main news file", UpToNul(table.MainNewsFile)),
                    Text("main bulletin list", UpToNul(table.MainBulletinList)),
                    InWords(Null("listed by the door"),
                            "unknown without PCBOARD.DAT (orvanex-inspect board shows it)")};
  if (user) AddStanding(report.Summary, *user, table);
  RowList list{"conferences", {}};
  io::ReadWindow window = io::MakeReadWindow(names, kNamesReadWindow);
  for (std::int64_t k = 0; k < count; ++k) {
    list.Rows.push_back(ConferenceRow(k, ReadConferenceRecord(window, recordSize, k), user, table));
  }
  // Records that could not be read are not shown as empty ones.
  if (!window.Read) {
    host::ReportCannotRead(cx, namesName, names, window.Read.Error);
    return kFileError;
  }
  report.Lists.push_back(std::move(list));
  return kDone;
}

}  // namespace orvanex::inspect
