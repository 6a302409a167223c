/*
 * Decides which conferences a caller may use and keeps the answers in a table.
 * BuildConferenceTable joins three sources: the conference names file, the board's configuration
 * and the caller's bit fields in the user file. Each conference is first judged by its number
 * alone, then by its record through DecideAccessRow, and the result is packed into a KeptAccess.
 * AccessOf unpacks it again with the two facts that are the same for the whole table, while the
 * listing functions walk the packed entries. A failed read of the names file discards all that was
 * read from it.
 */
#include "user/conference_table.h"

#include <algorithm>
#include <array>

#include "io/read_window.h"
#include "platform/host.h"
#include "util/little_endian.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {

using namespace conference_names;
namespace {

// Reads `width` bytes at `offset` (zero beyond the end of the file); a read
// that fails is kept in `read`, when it holds none yet.
std::string ReadText(const host::File& file, std::int64_t offset, std::size_t width,
                     host::Status& read) {
  std::string text(width, '\0');
  const host::IoResult got = host::ReadAt(file, offset, text.data(), width);
  // A file that is not open is no failure here, only zero bytes. The first error is the one kept,
  // so later reads cannot hide the cause.
  if (!got && file.IsOpen() && read) read = host::Status::Failed(got.Error);
  return text;
}

}  // namespace

std::string NameOf(const ConferenceEntry& entry) {
  return std::string(entry.Name.begin(), entry.Name.end());
}

void SetName(ConferenceEntry& entry, std::string_view bytes) {
  PutFixedField(entry.Name.data(), entry.Name.size(), bytes);
}

// The order of the tests is the rule. The first two settle every case with the expired bit set, so
// the later ones deal only with callers who lack it. A registered caller whose registration has
// run out is not turned away at once but judged like an unregistered one: with a public
// conference, a required level of 20 and an effective level of 10, the row is LevelTooLow.
AccessRow DecideAccessRow(const AccessFacts& facts) {
  if (facts.Expired && !facts.Registered) return AccessRow::Barred;
  if (facts.Registered && facts.Expired) return AccessRow::KeptAfterExpiry;
  if (facts.Registered && !facts.RegistrationExpired) return AccessRow::Registered;
  if (!facts.Public) return AccessRow::NotPublic;
  if (facts.RequiredLevel > facts.EffectiveLevel) return AccessRow::LevelTooLow;
  return AccessRow::Open;
}

bool RowAdmits(AccessRow row) {
  return row == AccessRow::KeptAfterExpiry || row == AccessRow::Registered ||
         row == AccessRow::Open;
}

bool RegistrationHasExpired(std::int32_t today, std::uint16_t expiryDate, bool subscriptionMode) {
  // An expiry date of 0 means that none is set. The expiry day itself already counts as expired:
  // with the date at 100, day 99 passes and day 100 does not.
  return subscriptionMode && expiryDate != 0 && today >= static_cast<std::int32_t>(expiryDate);
}

CallerStanding StandingOf(const UserDoorFile& user, std::int32_t today, bool subscriptionMode) {
  CallerStanding standing;
  standing.RegistrationExpired = RegistrationHasExpired(today, ExpiryDate(user), subscriptionMode);
  // The level follows the registration, so both must come from the same `today`; every conference
  // is then compared with this one level.
  standing.EffectiveLevel =
      standing.RegistrationExpired ? ExpiredSecurityLevel(user) : SecurityLevel(user);
  return standing;
}

std::string ConferenceNamesPath(const HostConfiguration& config) {
  return ChangeExtension(config.ConferenceNamesFile, "@@@");
}

bool NamesConferenceFile(const HostConfiguration& config) {
  // A line of blanks names no file, just like an empty one.
  return !TrimBoth(config.ConferenceNamesFile).empty();
}

std::string EmptyNamesLineCause(const HostConfiguration& config) {
  // Asked first, since a configuration that did not open leaves LfWithoutCr false and would
  // otherwise be blamed on an empty line.
  if (!config.Opened) return "PCBOARD.DAT not read, so line 31 names no file";
  if (config.LfWithoutCr) return "PCBOARD.DAT has LF line ends without CR, so line 31 reads empty";
  return "line 31 of PCBOARD.DAT is empty";
}

std::string ConferenceNamesInWords(const HostConfiguration& config) {
  if (NamesConferenceFile(config)) return ConferenceNamesPath(config);
  return "(" + EmptyNamesLineCause(config) + ")";
}

host::File OpenConferenceNames(const host::Context& cx, const HostConfiguration& config) {
  return NamesConferenceFile(config) ? host::OpenForReading(cx, ConferenceNamesPath(config))
                                     : host::File();
}

// The tests run from the earliest cause to the latest, and each relies on the ones before it: a
// size means something only once the file has opened and been read.
std::string ConferenceNamesProblem(const host::Context& cx, const HostConfiguration& config,
                                   const host::File& names, const ConferenceTable& table) {
  if (!NamesConferenceFile(config)) return EmptyNamesLineCause(config);
  const std::string name = ConferenceNamesPath(config);
  if (!names.IsOpen()) {
    // An empty path means that the name could not be turned into a host path, so there is no
    // system error worth quoting.
    if (names.Path.Empty()) return name + " refers to no file: drive not mapped";
    return name + " does not open: " + host::ErrorText(cx, names.Error);
  }
  if (!table.NamesRead) {
    return name + " cannot be read: " + host::ErrorText(cx, table.NamesRead.Error);
  }
  const std::int64_t size = table.NamesFileSize;
  if (size < kSmallestNamesFile) {
    return name + " holds " + std::to_string(size) + " bytes, fewer than the " +
           std::to_string(kSmallestNamesFile) + " of the main conference's record";
  }
  return {};
}

std::int64_t ConferenceRecordSize(const host::File& names) {
  std::array<unsigned char, 2> sizeBytes{};
  // A file too short or unreadable leaves the bytes zero: a record size of
  // 0, which no record has.
  (void)host::ReadAt(names, 0, sizeBytes.data(), sizeBytes.size());
  // The field is signed, so stored values from 0x8000 up come out negative; users of the size must
  // treat those like 0.
  return GetI16(sizeBytes.data());
}

std::int64_t ConferenceRecordCount(const host::File& names, std::int64_t recordSize) {
  const std::int64_t fileSize = host::FileSize(names).ValueOr(0);
  // Also keeps the division below from dividing by zero. An unknown file size counts as 0 and so
  // gives no records.
  if (recordSize <= 0 || fileSize <= kRecordsOffset) return 0;
  // Only whole records count: 250 bytes of records at 100 bytes each give 2.
  return (fileSize - kRecordsOffset) / recordSize;
}

// `k` must lie within the user file's conferences, which DecideConferenceAccess has made sure of
// before it calls this.
AccessFacts FactsOf(const UserDoorFile& user, const CallerStanding& standing,
                    const ConferenceRecord& record, std::int64_t k) {
  AccessFacts facts;
  facts.Registered = TestBit(user.RegisteredBits, k);
  facts.Expired = TestBit(user.ExpiredBits, k);
  facts.RegistrationExpired = standing.RegistrationExpired;
  facts.Public = record.Public;
  facts.RequiredLevel = record.RequiredLevel;
  facts.EffectiveLevel = standing.EffectiveLevel;
  return facts;
}

namespace {

ConferenceRecord RecordOf(const unsigned char* prefix) {
  ConferenceRecord record;
  const std::string_view name = FixedField(prefix, 0, kConfNameWidth);
  std::copy(name.begin(), name.end(), record.Name.begin());
  record.Public = prefix[kPublicFlagOffset] != 0;
  record.RequiredLevel = GetI16(&prefix[kRequiredLevelOffset]);
  return record;
}

}  // namespace

std::optional<ConferenceRecord> ReadConferenceRecord(io::ReadWindow& window,
                                                     std::int64_t recordSize, std::int64_t k) {
  std::array<unsigned char, kConfPrefixSize> prefix{};
  const std::int64_t got =
      io::ReadThrough(window, kRecordsOffset + k * recordSize, prefix.data(), prefix.size());
  // A record cut off by the end of the file is treated as absent, since its missing flag and level
  // would otherwise be taken for real values.
  if (got != static_cast<std::int64_t>(prefix.size())) return std::nullopt;
  return RecordOf(prefix.data());
}

namespace {

// The decision on conference k that its record plays no part in: the main
// conference, one above the highest conference, or one outside the user
// file's conferences; none when the names file's record decides.
std::optional<ConferenceAccess> DecideWithoutRecord(std::int64_t k, std::int64_t conferences,
                                                    std::int64_t highestConference) {
  ConferenceAccess access;
  // The highest conference is tested before the user file's range, which decides the reason given.
  // With 40 conferences in the user file and a highest of 50, number 60 is AboveHighest and number
  // 45 is NotInUserFile.
  if (k == 0) {
    access.Kind = ConferenceAccessKind::Main;
    access.MayUse = true;
  } else if (k > highestConference) {
    access.Kind = ConferenceAccessKind::AboveHighest;
  } else if (k < 0 || k >= conferences) {
    access.Kind = ConferenceAccessKind::NotInUserFile;
  } else {
    return std::nullopt;
  }
  return access;
}

}  // namespace

ConferenceAccess DecideConferenceAccess(std::int64_t k, std::int64_t conferences,
                                        std::int64_t highestConference,
                                        const std::optional<ConferenceRecord>& record,
                                        const UserDoorFile& user, const CallerStanding& standing) {
  // Comes first so that the main conference is open whatever its record or the caller's bits say,
  // and so that no bit is tested outside the range.
  if (const auto decided = DecideWithoutRecord(k, conferences, highestConference)) return *decided;
  ConferenceAccess access;
  if (!record) {
    access.Kind = ConferenceAccessKind::NoRecord;
  } else {
    access.Kind = ConferenceAccessKind::ByRule;
    access.Facts = FactsOf(user, standing, *record, k);
    access.Row = DecideAccessRow(access.Facts);
    access.MayUse = RowAdmits(access.Row);
  }
  return access;
}

namespace {

// The row shares one byte with three flags. AccessRow values must stay below 16, or they would
// spill into kRegisteredBit.
constexpr std::uint8_t kRowBits = 0x0F;
constexpr std::uint8_t kRegisteredBit = 0x10;
constexpr std::uint8_t kExpiredBit = 0x20;
constexpr std::uint8_t kPublicBit = 0x40;

}  // namespace

// A row of value 2 with the registered and public bits packs as 0x52. The expired registration and
// the effective level are left out because they belong to the caller, not the conference; the
// table holds them once and Whole takes them back.
KeptAccess::KeptAccess(const ConferenceAccess& access)
    : kind_(static_cast<std::uint8_t>(access.Kind)),
      row_and_bits_(static_cast<std::uint8_t>(
          static_cast<std::uint8_t>(access.Row) | (access.Facts.Registered ? kRegisteredBit : 0) |
          (access.Facts.Expired ? kExpiredBit : 0) | (access.Facts.Public ? kPublicBit : 0))),
      required_level_(access.Facts.RequiredLevel) {}

// Worked out from the kind and the row, not stored, so it must agree with what
// DecideConferenceAccess sets: a new kind that admits callers needs a case here as well.
bool KeptAccess::MayUse() const {
  switch (static_cast<ConferenceAccessKind>(kind_)) {
    case ConferenceAccessKind::Main:
      return true;
    case ConferenceAccessKind::ByRule:
      return RowAdmits(static_cast<AccessRow>(row_and_bits_ & kRowBits));
    default:
      return false;
  }
}

ConferenceAccess KeptAccess::Whole(bool registrationExpired, std::int16_t effectiveLevel) const {
  ConferenceAccess access;
  access.Kind = static_cast<ConferenceAccessKind>(kind_);
  access.Row = static_cast<AccessRow>(row_and_bits_ & kRowBits);
  access.MayUse = MayUse();
  // For the other kinds no record was judged, so the facts keep their defaults, and the row has no
  // meaning.
  if (access.Kind == ConferenceAccessKind::ByRule) {
    access.Facts.Registered = (row_and_bits_ & kRegisteredBit) != 0;
    access.Facts.Expired = (row_and_bits_ & kExpiredBit) != 0;
    access.Facts.RegistrationExpired = registrationExpired;
    access.Facts.Public = (row_and_bits_ & kPublicBit) != 0;
    access.Facts.RequiredLevel = required_level_;
    access.Facts.EffectiveLevel = effectiveLevel;
  }
  return access;
}

ConferenceAccess AccessOf(const ConferenceTable& table, std::int64_t k) {
  const auto conferences = static_cast<std::int64_t>(table.Entries.size());
  if (k >= 0 && k < conferences) {
    return table.Entries[static_cast<std::size_t>(k)].Access.Whole(table.RegistrationExpired,
                                                                   table.EffectiveLevel);
  }
  // A number outside the entries always meets one of the cases decided without a record, so the
  // fallback value only satisfies the type.
  return DecideWithoutRecord(k, conferences, table.HighestConference).value_or(ConferenceAccess{});
}

ConferenceTable BuildConferenceTable(const host::File& names, const HostConfiguration& config,
                                     const UserDoorFile& user, std::int32_t today) {
  return BuildConferenceTable(names, config, user, today, config.HighestConference);
}

ConferenceTable BuildConferenceTable(const host::File& names, const HostConfiguration& config,
                                     const UserDoorFile& user, std::int32_t today,
                                     std::int64_t highestConference) {
  ConferenceTable table;
  const CallerStanding standing = StandingOf(user, today, config.SubscriptionMode);
  table.RegistrationExpired = standing.RegistrationExpired;
  table.EffectiveLevel = standing.EffectiveLevel;
  table.HighestConference = highestConference;
  // At least one entry, so that the main conference exists and Entries[0] below is valid even when
  // the user file counts none.
  table.Entries.resize(std::max<std::size_t>(1, ConferenceCount(user)));
  table.NamesPath = ConferenceNamesPath(config);

  // Gathers the first failure of the size and of the direct reads. The window keeps its own, and
  // the two are joined after the loop.
  host::Status read;
  if (names.IsOpen()) {
    const host::IoResult size = host::FileSize(names);
    table.NamesFileSize = size.ValueOr(-1);
    if (!size) read = host::Status::Failed(size.Error);
  }
  // The records lie one after another: read them in large pieces.
  io::ReadWindow window = io::MakeReadWindow(names, kNamesReadWindow);
  // The temporary string lives until the end of this statement, which is long enough for GetI16.
  // Unlike ConferenceRecordSize, this read reports its failure.
  const std::int64_t recordSize =
      GetI16(reinterpret_cast<const unsigned char*>(ReadText(names, 0, 2, read).data()));

  // The main conference's name is fetched here because the loop reads no record for 0 and so
  // leaves this name alone.
  SetName(table.Entries[0], ReadText(names, kRecordsOffset, kConfNameWidth, read));
  table.MainNewsFile = ReadText(names, kMainNewsFileOffset, kMainNewsFileWidth, read);
  table.MainBulletinList = ReadText(names, kMainBulletinListOffset, kMainBulletinListWidth, read);

  // Records are read for conferences 1 to the highest conference; a record
  // size of 0 or less holds none beyond the main one.
  const auto conferences = static_cast<std::int64_t>(table.Entries.size());
  for (std::int64_t k = 0; k < conferences; ++k) {
    std::optional<ConferenceRecord> record;
    // A record size of 0 would make every conference read the main one's record, and a negative
    // one would reach back before it. After a failed read the window is not used again, since the
    // whole table will be dropped.
    if (k > 0 && k <= highestConference && recordSize > 0 && window.Read) {
      record = ReadConferenceRecord(window, recordSize, k);
    }
    ConferenceEntry& entry = table.Entries[static_cast<std::size_t>(k)];
    // The name is set whether or not the caller is admitted, so a refusal can still name the
    // conference.
    if (record) SetName(entry, record->NameBytes());
    const ConferenceAccess access =
        DecideConferenceAccess(k, conferences, highestConference, record, user, standing);
    entry.Access = KeptAccess(access);
    // The main conference is open to everyone and is left out of this count, though
    // ListedConferences does include it.
    if (k > 0 && access.MayUse) ++table.AccessibleCount;
  }
  if (read) read = window.Read;
  // The second build cannot come back here through a failed read: without an open file the direct
  // reads report nothing, and the record size is 0, so no record is asked for. It still knows the
  // main conference and the caller's standing.
  if (!read) {
    // What was read may be any part of the file: none of it counts.
    ConferenceTable without =
        BuildConferenceTable(host::File(), config, user, today, highestConference);
    // Set after the rebuild, which knows nothing of the failure; ConferenceNamesProblem tells the
    // sysop of it from this field.
    without.NamesRead = read;
    return without;
  }
  return table;
}

namespace {

// Calls `visit` with each conference ListedConferences gives, in order.
template <class Visit>
void VisitListed(const ConferenceTable& table, std::int16_t highestConference, Visit visit) {
  // Held between 0 and the last entry. A negative highest conference still visits the main one,
  // and with 121 entries a highest of 200 stops at 120.
  const std::int64_t last =
      std::min<std::int64_t>(std::max<std::int64_t>(0, highestConference),
                             static_cast<std::int64_t>(table.Entries.size()) - 1);
  for (std::int64_t k = 0; k <= last; ++k) {
    if (table.Entries[static_cast<std::size_t>(k)].Access.MayUse()) visit(k);
  }
}

}  // namespace

std::vector<std::int64_t> ListedConferences(const ConferenceTable& table,
                                            std::int16_t highestConference) {
  std::vector<std::int64_t> listed;
  VisitListed(table, highestConference, [&](std::int64_t k) { listed.push_back(k); });
  return listed;
}

// Shares its walk with ListedConferences, so the count equals the length of that list without
// building it.
std::size_t ListedConferenceCount(const ConferenceTable& table, std::int16_t highestConference) {
  std::size_t count = 0;
  VisitListed(table, highestConference, [&](std::int64_t) { ++count; });
  return count;
}

}  // namespace orvanex
