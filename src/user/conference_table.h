// The conference access table: for each conference, its name and whether the
// caller may use it, decided from the conference names file and the caller's
// record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/read_window.h"
#include "platform/host.h"
#include "settings/host_config.h"
#include "user/user_file.h"

namespace orvanex {

namespace conference_names {

// The conference names file: a 16-bit record size at offset 0, then one record
// per conference from offset 2. Of each record the first 22 bytes are read.
constexpr std::int64_t kRecordsOffset = 2;  // after the i16 record size
constexpr std::size_t kConfPrefixSize = 22;
constexpr std::size_t kConfNameWidth = 14;        // record offset 0: the name
constexpr std::size_t kPublicFlagOffset = 14;     // record offset 14: nonzero when public
constexpr std::size_t kRequiredLevelOffset = 20;  // record offset 20: i16
// Two names of the main conference, at fixed offsets inside its record.
constexpr std::int64_t kMainNewsFileOffset = 125;
constexpr std::size_t kMainNewsFileWidth = 32;
constexpr std::int64_t kMainBulletinListOffset = 360;
constexpr std::size_t kMainBulletinListWidth = 33;

static_assert(kConfNameWidth <= kPublicFlagOffset && kPublicFlagOffset < kRequiredLevelOffset &&
                  kRequiredLevelOffset + 2 <= kConfPrefixSize,
              "the fields read lie inside the record's prefix");
static_assert(kMainNewsFileOffset + static_cast<std::int64_t>(kMainNewsFileWidth) <=
                  kMainBulletinListOffset,
              "the main conference's two names do not overlap");

}  // namespace conference_names

/// What the access rule looks at for one conference.
struct AccessFacts {
  bool Registered = false;  // its bit in the first bit field
  bool Expired = false;     // its bit in the second bit field
  bool RegistrationExpired = false;
  bool Public = false;
  std::int16_t RequiredLevel = 0;
  std::int16_t EffectiveLevel = 0;
};

/// The row of the access rule that decides a conference, in the order the
/// rule takes them.
enum class AccessRow : std::uint8_t {
  Barred,           // the expired bit set while the registered bit is clear: the board's lockout
  KeptAfterExpiry,  // both bits set: a member still once the registration expired
  Registered,       // the registered bit, the registration current
  Open,             // public at the caller's level
  NotPublic,
  LevelTooLow,  // public, at a level above the caller's
};

/// What decides whether the caller may use conference k, first to last: the
/// main conference always; one above the highest conference, outside the user
/// file's conferences or without a record in the names file never; else the
/// access rule.
enum class ConferenceAccessKind : std::uint8_t {
  Main,
  AboveHighest,
  NotInUserFile,
  NoRecord,
  ByRule
};

/// The door's decision on a conference, and what it went by.
struct ConferenceAccess {
  ConferenceAccessKind Kind = ConferenceAccessKind::NoRecord;
  AccessRow Row = AccessRow::Barred;  // for ByRule
  bool MayUse = false;
  AccessFacts Facts;  // for ByRule
};

/// A ConferenceAccess as every entry of a table of up to 32767 conferences
/// keeps it, in four bytes: the caller's standing, which is the same for
/// every conference, is the table's, and whether the caller may use it
/// follows from the kind and the row. AccessOf gives it whole.
class KeptAccess {
 public:
  KeptAccess() = default;
  explicit KeptAccess(const ConferenceAccess& access);

  bool MayUse() const;
  /// The decision whole, with the caller's standing the table was built for.
  ConferenceAccess Whole(bool registrationExpired, std::int16_t effectiveLevel) const;

 private:
  std::uint8_t kind_ = static_cast<std::uint8_t>(ConferenceAccessKind::NoRecord);
  std::uint8_t row_and_bits_ = 0;  // the row in the low 4 bits, the conference's bits above
  std::int16_t required_level_ = 0;
};

struct ConferenceEntry {
  std::array<char, conference_names::kConfNameWidth> Name{};  // all 14 bytes, as stored
  KeptAccess Access;  // the door's decision on the conference, and what it went by
};
static_assert(sizeof(ConferenceEntry) <= 18, "a table of 32767 entries stays small");

/// The conference's name, all 14 bytes.
std::string NameOf(const ConferenceEntry& entry);
/// Sets the name from the first 14 bytes of `bytes` (NUL-filled when shorter).
void SetName(ConferenceEntry& entry, std::string_view bytes);

struct ConferenceTable {
  std::vector<ConferenceEntry> Entries;  // conferences 0 to count - 1; entry 0 always there
  int AccessibleCount = 0;               // accessible conferences from 1 on
  std::string MainNewsFile;              // 32 bytes, NUL bytes kept
  std::string MainBulletinList;          // 33 bytes, NUL bytes kept
  bool RegistrationExpired = false;
  std::int16_t EffectiveLevel = 0;
  std::int64_t HighestConference = 0;  // the highest conference the entries were decided against
  std::string NamesPath;               // the names file's DOS name, as ConferenceNamesPath gives it
  std::int64_t NamesFileSize = -1;     // the names file's size as it was read; -1 when unknown
  host::Status NamesRead;              // the names file's reads: done, or the system's error
};

/// The access rule: a conference whose expired bit is set while its
/// registered bit is clear is barred; otherwise it is open to the caller when
/// the caller is a member (the registered bit, or the expired bit once the
/// registration has expired), or when public at the caller's level.
AccessRow DecideAccessRow(const AccessFacts& facts);

/// True for the rows that let the caller use the conference.
bool RowAdmits(AccessRow row);

/// True when the registration has expired on `today` (a day number). Only a
/// board in subscription mode lets registrations expire, and an expiry date
/// of 0 means none: then it is the expiry day or later.
bool RegistrationHasExpired(std::int32_t today, std::uint16_t expiryDate, bool subscriptionMode);

/// The caller's registration state and the level that goes with it.
struct CallerStanding {
  bool RegistrationExpired = false;
  std::int16_t EffectiveLevel = 0;  // the expired level once expired, else the security level
};
CallerStanding StandingOf(const UserDoorFile& user, std::int32_t today, bool subscriptionMode);

/// The conference names file of the board: its configured name given the
/// extension @@@.
std::string ConferenceNamesPath(const HostConfiguration& config);

/// Why line 31 of PCBOARD.DAT names no file, for a sysop: "PCBOARD.DAT not
/// read, so line 31 names no file", its LF line ends, or "line 31 of
/// PCBOARD.DAT is empty". For a line 31 that names a file, the last.
std::string EmptyNamesLineCause(const HostConfiguration& config);

/// The conference names file as the door's standard-error lines name it: its
/// DOS name, or, when line 31 names none, the cause in brackets.
std::string ConferenceNamesInWords(const HostConfiguration& config);

/// The smallest names file that names a conference: the record size and
/// conference 0's name, public flag and level.
constexpr std::int64_t kSmallestNamesFile =
    conference_names::kRecordsOffset + conference_names::kConfPrefixSize;  // 24

/// True when line 31 of PCBOARD.DAT names a conference names file: it is not
/// empty or blanks only.
bool NamesConferenceFile(const HostConfiguration& config);

/// The conference names file, opened for reading; not open when line 31
/// names no file (there is nothing to open) or it does not open.
host::File OpenConferenceNames(const host::Context& cx, const HostConfiguration& config);

/// Why the board has no conference names file the door can go by, or the
/// empty text when it has: line 31 of PCBOARD.DAT is empty or blanks only, the
/// file (open in `names`) cannot be opened, a read of it failed as `table`
/// was built from it, or it holds fewer than the 24 bytes of conference 0's
/// record. Without one the door cannot tell which conferences the caller may
/// use.
std::string ConferenceNamesProblem(const host::Context& cx, const HostConfiguration& config,
                                   const host::File& names, const ConferenceTable& table);

/// The names file is read through a window of this size: its records lie one
/// after another, and many of them are read.
constexpr std::size_t kNamesReadWindow = 64 * 1024;

/// The first 22 bytes of one conference record.
struct ConferenceRecord {
  std::array<char, conference_names::kConfNameWidth> Name{};  // all 14 bytes, as stored
  std::string_view NameBytes() const { return {Name.data(), Name.size()}; }
  bool Public = false;
  std::int16_t RequiredLevel = 0;
};

/// Reads the 22 bytes of conference k's record; none when the file does not
/// hold them whole.
std::optional<ConferenceRecord> ReadConferenceRecord(io::ReadWindow& window,
                                                     std::int64_t recordSize, std::int64_t k);

/// The record size at the start of the names file (0 when it cannot be read).
std::int64_t ConferenceRecordSize(const host::File& names);

/// The number of whole records the names file holds, by its size; 0 for a
/// record size of 0 or less.
std::int64_t ConferenceRecordCount(const host::File& names, std::int64_t recordSize);

/// What the access rule looks at for conference k, given its record.
AccessFacts FactsOf(const UserDoorFile& user, const CallerStanding& standing,
                    const ConferenceRecord& record, std::int64_t k);

/// The decision for conference k of a user file of `conferences` conferences
/// (the table's entries), on a board whose highest conference is
/// `highestConference`, given its record when the names file holds it whole.
ConferenceAccess DecideConferenceAccess(std::int64_t k, std::int64_t conferences,
                                        std::int64_t highestConference,
                                        const std::optional<ConferenceRecord>& record,
                                        const UserDoorFile& user, const CallerStanding& standing);

/// Builds the table from the open names file `names`: every entry keeps the
/// decision on its conference (DecideConferenceAccess), and the records of
/// conferences 1 to the highest conference (line 108) are read for it. A
/// conference whose record the file does not hold whole is not accessible;
/// conference 0 always is. When a read of the file (or its size) fails, the
/// table is the one built without the file, with NamesRead failed (for the
/// caller to say): nothing read of it is taken for data. Prints nothing.
ConferenceTable BuildConferenceTable(const host::File& names, const HostConfiguration& config,
                                     const UserDoorFile& user, std::int32_t today);

/// The same, decided against `highestConference` in place of line 108: the
/// inspect tool, without PCBOARD.DAT, has no highest conference to stop at.
ConferenceTable BuildConferenceTable(const host::File& names, const HostConfiguration& config,
                                     const UserDoorFile& user, std::int32_t today,
                                     std::int64_t highestConference);

/// The decision the table keeps for conference k; for one outside its
/// entries, the decision that needs no record (above the highest conference,
/// or not in the user file's conferences).
ConferenceAccess AccessOf(const ConferenceTable& table, std::int64_t k);

/// The conferences packet mode lists in CONTROL.DAT, ascending: those the
/// caller may use from 0 to the highest conference, within the table.
/// Conference 0 always heads the list.
std::vector<std::int64_t> ListedConferences(const ConferenceTable& table,
                                            std::int16_t highestConference);

/// How many conferences ListedConferences gives, counted without the list.
std::size_t ListedConferenceCount(const ConferenceTable& table, std::int16_t highestConference);

}  // namespace orvanex
