// The user door file, field by field.

#include "inspect/node.h"
#include "inspect/report.h"
#include "inspect/views.h"
#include "user/conference_table.h"
#include "user/user_file.h"
#include "util/text.h"

namespace orvanex::inspect {

int InspectUsers(const host::Context& cx, const std::string& name, bool json) {
  const auto user = LoadUserDoorFile(cx, name);
  if (!user) return FileError(cx, "user door file", name, host::OpenForReading(cx, name));
  CheckUserFileHeader(cx, name, *user);
  Report report;
  Record& r = report.Summary;
  r = {
      Number("record size", UserRecordSize(*user)),
      Number("conference count", ConferenceCount(*user)),
      Number("bit field size", BitFieldSize(*user)),
      Number("bit fields at", BitFieldsOffset(*user)),
      Number("updated flag", UpdatedFlag(*user)),
      Text("caller name", TrimRight(CallerName(*user))),
      Text("city", TrimRight(City(*user))),
      Text("business phone", TrimRight(BusinessPhone(*user))),
      Text("home phone", TrimRight(HomePhone(*user))),
  };
  AddDate(r, "last call date", LastCallDate(*user), json);
  r.push_back(Text("last call time", TrimRight(LastCallTime(*user))));
  r.push_back(Number("user flags", UserFlags(*user)));
  r.push_back(Number("security level", SecurityLevel(*user)));
  AddDate(r, "expiry date", ExpiryDate(*user), json);
  r.insert(r.end(), {
                        Flag("registration expired",
                             StandingOf(*user, TodayNumber(cx), false).RegistrationExpired),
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
                        {"registered in", ConferenceList(user->RegisteredBits, json), !json},
                        {"expired in", ConferenceList(user->ExpiredBits, json), !json},
                        {"selected", ConferenceList(user->SelectedBits, json), !json},
                    });
  PrintReport(cx, report, json);
  return kDone;
}

}  // namespace orvanex::inspect
