// The conference names file, record by record, and a caller's access to each.

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "io/read_window.h"
#include "reply/refusal.h"
#include "user/conference_table.h"
#include "util/text.h"

namespace orvanex::inspect {

int InspectConferences(const std::string& namesName, const std::optional<std::string>& userName,
                       bool json) {
  const host::File names = host::OpenForReading(namesName);
  if (!names.IsOpen()) return FileError("conference names file", namesName, names);
  std::optional<UserDoorFile> user;
  if (userName) {
    user = LoadUserDoorFile(*userName);
    if (!user) return FileError("user door file", *userName, host::OpenForReading(*userName));
  }
  const std::int64_t recordSize = ConferenceRecordSize(names);
  const std::int64_t count = ConferenceRecordCount(names, recordSize);
  // The main conference's two names, as the door reads them.
  HostConfiguration config;
  const ConferenceTable main = BuildConferenceTable(names, config, UserDoorFile{}, 0);
  if (main.NamesReadError != 0) {
    host::ReportCannotRead(namesName, names, main.NamesReadError);
    return kFileError;
  }

  Report report;
  report.Summary = {
      Number("record size", recordSize), Number("conferences", count),
      Text("main news file", UpToNul(main.MainNewsFile)),
      Text("main bulletin list", UpToNul(main.MainBulletinList)),
      Text("listed by the door", "unknown without PCBOARD.DAT (orvanex-inspect board shows it)")};
  CallerStanding standing;
  if (user) {
    standing = StandingOf(*user, TodayNumber(), false);
    report.Summary.push_back(Flag("registration expired", standing.RegistrationExpired));
    report.Summary.push_back(Text("expiry decided", std::string(kNoSubscriptionNote)));
    report.Summary.push_back(Number("effective level", standing.EffectiveLevel));
    report.Summary.push_back(Number("user file conferences", ConferenceCount(*user)));
  }
  RowList list{"conferences", {}};
  io::ReadWindow window = io::MakeReadWindow(names, kNamesReadWindow);
  for (std::int64_t k = 0; k < count; ++k) {
    const ConferenceRecord record =
        ReadConferenceRecord(window, recordSize, k).value_or(ConferenceRecord{});
    Record row = ConferenceColumns(k, record);
    if (user) {
      const AccessFacts facts = FactsOf(*user, standing, record, k);
      bool mayUse = MayUseConference(facts);
      std::string why = AccessReason(facts);
      if (k == 0) {
        mayUse = true;
        why = "main conference: always";
      } else if (k >= ConferenceCount(*user)) {
        mayUse = false;
        why = "not in the user file's conferences";
      }
      AddCallerColumns(row, *user, k, facts, mayUse, std::move(why));
    }
    list.Rows.push_back(std::move(row));
  }
  // Records that could not be read are not shown as empty ones.
  if (window.Error != 0) {
    host::ReportCannotRead(namesName, names, window.Error);
    return kFileError;
  }
  report.Lists.push_back(std::move(list));
  PrintReport(report, json);
  return kDone;
}

}  // namespace orvanex::inspect
