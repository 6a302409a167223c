// The user door file, field by field.

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "user/conference_table.h"
#include "user/node_files.h"
#include "user/user_file.h"
#include "util/text.h"

namespace orvanex::inspect {

// Fills only the report's Summary and leaves Lists and Top as they came. Each label also makes the
// JSON key, so rewording one changes the JSON output: "page length" is "pageLength" there.
int InspectUsers(const host::Context& cx, const std::string& name, Report& report) {
  const auto user = LoadUserDoorFile(cx, name);
  // The load gives back no reason when it fails, so the file is opened again here for FileError to
  // report on. The report is still untouched on this path.
  if (!user) return FileError(cx, "user door file", name, host::OpenForReading(cx, name));
  // No result is taken from this check, so the fields below are filled whatever it finds in the
  // header.
  CheckUserFileHeader(cx, name, *user);
  // "registration expired" is worked out against today's day number, so the same file can give a
  // different answer on a later day.
  report.Summary = {
      Number("record size", UserRecordSize(*user)),
      Number("conference count", ConferenceCount(*user)),
      Number("bit field size", BitFieldSize(*user)),
      Number("bit fields at", BitFieldsOffset(*user)),
      Number("updated flag", UpdatedFlag(*user)),
      Text("caller name", TrimRight(CallerName(*user))),
      Text("city", TrimRight(City(*user))),
      Text("business phone", TrimRight(BusinessPhone(*user))),
      Text("home phone", TrimRight(HomePhone(*user))),
      Date("last call date", LastCallDate(*user)),
      Text("last call time", TrimRight(LastCallTime(*user))),
      Number("user flags", UserFlags(*user)),
      Number("security level", SecurityLevel(*user)),
      Date("expiry date", ExpiryDate(*user)),
      Flag("registration expired", StandingOf(*user, TodayNumber(cx), false).RegistrationExpired),
      Text("expiry decided", kNoSubscriptionNote),
      Number("expired security level", ExpiredSecurityLevel(*user)),
      Number("times on", TimesOn(*user)),
      Number("page length", PageLength(*user)),
      Number("last conference", LastConference(*user)),
      Number("uploads", UploadCount(*user)),
      Number("downloads", DownloadCount(*user)),
      Number("bytes downloaded today", DailyDownloadBytes(*user)),
      Number("total download bytes", TotalDownloadBytes(*user)),
      Number("total upload bytes", TotalUploadBytes(*user)),
      ConferenceList("registered in", user->RegisteredBits),
      ConferenceList("expired in", user->ExpiredBits),
      ConferenceList("selected", user->SelectedBits),
  };
  return kDone;
}

}  // namespace orvanex::inspect
