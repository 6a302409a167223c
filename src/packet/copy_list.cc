/*
 * Builds the list of copies packet mode attempts and decides, without writing anything, whether
 * each may go ahead. ListScreenCopies and ListBulletinCopies turn option letters and bulletin
 * flags into attempts through MakeCopyAttempt, which fixes the source and destination names.
 * TestCopySource then takes one attempt at a time, opens its source and records what it finds in
 * the attempt. A refusal sets Copied to false with a reason; an attempt that passes leaves Copied
 * unset, which CarryOutCopy takes as leave to copy.
 */
#include "packet/copy_list.h"

#include <algorithm>
#include <array>

#include "packet/bulletins.h"
#include "platform/host.h"
#include "util/dates.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

std::string CopyDestination(const CopyContext& context, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber) {
  if (bulletinNumber > 0) {
    return context.WorkDirectory + "BLT-" + std::to_string(conferenceNumber) + "." +
           std::to_string(bulletinNumber);
  }
  return context.WorkDirectory + StripPath(source);
}

namespace {

// The previous call's time is HH:MM text.
std::int64_t LastCallMinutes(const CopyContext& context) {
  // The five blanks keep both substr calls within the string when the time is empty or short;
  // without them substr(3, 2) would throw on a text under three characters.
  const std::string time = context.LastCallTime + std::string(5, ' ');
  // "13:45" gives 60 * 13 + 45 = 825.
  return 60 * ReadInteger(time.substr(0, 2), " ") + ReadInteger(time.substr(3, 2), " ");
}

}  // namespace

bool IsNewerThanLastCall(const CopyContext& context, const host::FileStamp& stamp) {
  const std::int32_t fileDay = DayNumberOfDate(stamp.Year, stamp.Month, stamp.Day);
  const std::int32_t lastDay = context.LastCallDate;
  // The time of day counts only when both days are equal.
  if (fileDay != lastDay) return fileDay > lastDay;
  // Seconds are left out, so a file changed in the same minute as the last call is not newer.
  return 60 * stamp.Hour + stamp.Minute > LastCallMinutes(context);
}

CopyAttempt MakeCopyAttempt(const CopyContext& context, char option, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber,
                            bool onlyWhenNewer) {
  CopyAttempt attempt;
  attempt.Option = option;
  attempt.Bulletin = bulletinNumber;
  attempt.OnlyWhenNewer = onlyWhenNewer;
  attempt.Source = UpToNul(source);
  attempt.Destination = CopyDestination(context, attempt.Source, bulletinNumber, conferenceNumber);
  // Relies on CopyDestination putting WorkDirectory first, unchanged.
  attempt.As = attempt.Destination.substr(context.WorkDirectory.size());
  return attempt;
}

std::vector<CopyAttempt> ListScreenCopies(const CopyContext& context,
                                          const ProgramConfiguration& config,
                                          const HostConfiguration& hostConfig,
                                          const ConferenceTable& table) {
  std::vector<CopyAttempt> attempts;
  if (HasOption(config, 'W')) {
    attempts.push_back(MakeCopyAttempt(context, 'W', hostConfig.WelcomeFile, 0, 0, false));
  }
  if (HasOption(config, 'N')) {
    // N and F share one source and so one destination. With both options on, both attempts are
    // listed, and F follows without the date test.
    attempts.push_back(MakeCopyAttempt(context, 'N', table.MainNewsFile, 0, 0, true));
  }
  if (HasOption(config, 'F')) {
    attempts.push_back(MakeCopyAttempt(context, 'F', table.MainNewsFile, 0, 0, false));
  }
  if (HasOption(config, 'G')) {
    attempts.push_back(MakeCopyAttempt(context, 'G', hostConfig.GoodbyeFile, 0, 0, false));
  }
  return attempts;
}

BulletinCopies ListBulletinCopies(const CopyContext& context, std::string_view bulletinFlags,
                                  const host::File& bulletinList) {
  using bulletin_list::kBulletinRecordSize;
  const host::IoResult size = host::FileSize(bulletinList);
  // Only an open list whose size fails is an error; a list that is not open counts as zero records
  // and gives no attempts with status Done.
  if (!size && bulletinList.IsOpen()) return {{}, host::Status::Failed(size.Error)};
  // The division drops an incomplete record at the end of the list.
  const std::int64_t records = size.ValueOr(0) / std::int64_t{kBulletinRecordSize};
  const std::int64_t count =
      std::min<std::int64_t>(records, static_cast<std::int64_t>(bulletinFlags.size()));
  std::vector<CopyAttempt> attempts;
  for (std::int64_t k = 1; k <= count; ++k) {
    const char flag = bulletinFlags[static_cast<std::size_t>(k - 1)];
    if (flag != 'Y' && flag != 'F') continue;
    // Zeroed for each record, so that bytes a short read does not fill are NUL and end the path.
    std::array<char, kBulletinRecordSize> record{};
    const host::IoResult got = host::ReadAt(
        bulletinList, (k - 1) * std::int64_t{kBulletinRecordSize}, record.data(), record.size());
    // A list read in part names bulletins the board may not have meant.
    if (!got) return {{}, host::Status::Failed(got.Error)};
    // The path ends at its first NUL byte, and its trailing blanks are padding.
    std::string path = UpToNul(std::string_view(record.data(), record.size()));
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // Conference 0 is passed for each bulletin, so record 5 is copied as BLT-0.5.
    attempts.push_back(MakeCopyAttempt(context, 'B', path, k, 0, flag == 'Y'));
  }
  return {std::move(attempts), host::Status::Done()};
}

namespace {

void Refuse(CopyAttempt& attempt, std::string why) {
  attempt.Copied = false;
  attempt.Why = std::move(why);
}

// A file's last change as the door compares it: MM-DD-YY HH:MM.
std::string StampText(const host::FileStamp& stamp) {
  return TwoDigits(static_cast<std::int16_t>(stamp.Month)) + "-" +
         TwoDigits(static_cast<std::int16_t>(stamp.Day)) + "-" +
         TwoDigits(static_cast<std::int16_t>(stamp.Year % 100)) + " " +
         TwoDigits(static_cast<std::int16_t>(stamp.Hour)) + ":" +
         TwoDigits(static_cast<std::int16_t>(stamp.Minute));
}

std::string NotOpenedWhy(const host::Context& cx, const CopyAttempt& attempt) {
  // The order matters: an empty name or an unmapped drive is named as such before the system's
  // error is used.
  if (attempt.Source.empty()) return "no source name";
  if (attempt.SourceHostPath.Empty()) return "the source refers to no file: drive not mapped";
  return "the source does not open: " + host::ErrorText(cx, attempt.SourceError);
}

}  // namespace

void TestCopySource(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt,
                    host::File& source) {
  // Tested before the open, so an overlong name never reaches the file system and SourceHostPath
  // stays empty.
  if (attempt.Source.size() > kMaxCopyPath) {
    attempt.NameTooLong = true;
    Refuse(attempt, "the source's " + std::string(kNameTooLong));
    return;
  }
  source = host::OpenForReading(cx, attempt.Source);
  attempt.SourceHostPath = host::AbsoluteHostPath(cx, source.Path);
  attempt.SourceOpens = source.IsOpen();
  attempt.SourceError = source.Error;
  if (attempt.SourceOpens) {
    const host::StampResult stamp = host::GetFileStamp(source);
    attempt.Stamp = stamp ? std::optional<host::FileStamp>(*stamp) : std::nullopt;
    if (!attempt.Stamp) {
      attempt.StampRead = host::Status::Failed(stamp.Error);
      return Refuse(attempt, "the source's date and time cannot be read: " +
                                 host::ErrorText(cx, attempt.StampRead.Error));
    }
  }
  if (attempt.OnlyWhenNewer) {
    if (!attempt.SourceOpens) return Refuse(attempt, NotOpenedWhy(cx, attempt));
    // Stamp holds a value here, since an open source without one has already returned.
    attempt.Newer = IsNewerThanLastCall(context, *attempt.Stamp);
    if (!attempt.Newer) {
      return Refuse(attempt,
                    "not newer than the last call: " + LastCallComparison(context, *attempt.Stamp));
    }
  }
  if (!attempt.SourceOpens) return Refuse(attempt, NotOpenedWhy(cx, attempt));
  // Comes last, so an old source is reported as not newer even if its copy's name is too long. A
  // 55-character work folder and a 12-character name make 67, which is refused.
  if (attempt.Destination.size() > kMaxCopyPath) {
    attempt.NameTooLong = true;
    Refuse(attempt, "the copy's " + std::string(kNameTooLong));
  }
}

std::string LastCallComparison(const CopyContext& context, const host::FileStamp& stamp) {
  return "changed " + StampText(stamp) + ", last call " + DayNumberToDate(context.LastCallDate) +
         " " + TrimRight(context.LastCallTime);
}

bool SourceIsItsCopy(const host::Context& cx, const host::File& source,
                     const CopyAttempt& attempt) {
  // Has to be asked before the destination is created, because creating it would empty the source
  // when both are one file.
  return host::IsSameFile(cx, source, attempt.Destination);
}

}  // namespace orvanex
