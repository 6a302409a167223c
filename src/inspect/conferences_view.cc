// The conference names file, record by record, and a caller's access to each.

#include <algorithm>
#include <limits>

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "reply/refusal.h"
#include "user/conference_table.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

// The caller's standing as the door judges it without PCBOARD.DAT.
void AddStanding(Record& summary, const UserDoorFile& user, const CallerStanding& standing) {
  summary.push_back(Flag("registration expired", standing.RegistrationExpired));
  summary.push_back(Text("expiry decided", std::string(kNoSubscriptionNote)));
  summary.push_back(Number("effective level", standing.EffectiveLevel));
  summary.push_back(Number("user file conferences", ConferenceCount(user)));
}

// Conference k's record, and with a user file the caller's rule for it.
Record ConferenceRow(std::int64_t k, const std::optional<ConferenceRecord>& record,
                     const std::optional<UserDoorFile>& user, const CallerStanding& standing) {
  Record row = ConferenceColumns(k, record.value_or(ConferenceRecord{}));
  if (!user) return row;
  // No PCBOARD.DAT: no highest conference to stop at.
  const ConferenceAccess access =
      DecideConferenceAccess(k, std::max<std::int64_t>(1, ConferenceCount(*user)),
                             std::numeric_limits<std::int64_t>::max(), record, *user, standing);
  AddCallerColumns(row, *user, k, FactsOf(*user, standing, record.value_or(ConferenceRecord{}), k),
                   access.MayUse, ConferenceAccessWords(access));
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
  // The main conference's two names, as the door reads them.
  HostConfiguration config;
  const ConferenceTable main = BuildConferenceTable(names, config, UserDoorFile{}, 0);
  if (main.NamesReadError != 0) {
    host::ReportCannotRead(cx, namesName, names, main.NamesReadError);
    return kFileError;
  }

  report.Summary = {Number("record size", recordSize), Number("conferences", count),
                    Text("main news file", UpToNul(main.MainNewsFile)),
                    Text("main bulletin list", UpToNul(main.MainBulletinList)),
                    InWords(Null("listed by the door"),
                            "unknown without PCBOARD.DAT (orvanex-inspect board shows it)")};
  CallerStanding standing;
  if (user) {
    standing = StandingOf(*user, TodayNumber(cx), false);
    AddStanding(report.Summary, *user, standing);
  }
  RowList list{"conferences", {}};
  io::ReadWindow window = io::MakeReadWindow(names, kNamesReadWindow);
  for (std::int64_t k = 0; k < count; ++k) {
    list.Rows.push_back(
        ConferenceRow(k, ReadConferenceRecord(window, recordSize, k), user, standing));
  }
  // Records that could not be read are not shown as empty ones.
  if (window.Error != 0) {
    host::ReportCannotRead(cx, namesName, names, window.Error);
    return kFileError;
  }
  report.Lists.push_back(std::move(list));
  return kDone;
}

}  // namespace orvanex::inspect
