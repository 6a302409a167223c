// The copies packet mode attempts, in its order, and the tests of each that
// need no write. Packet mode carries them out (copying.cc, bulletins.cc);
// orvanex-inspect's packet plan shows them with the same tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/file_list.h"
#include "platform/host.h"
#include "settings/host_config.h"
#include "settings/program_config.h"
#include "user/conference_table.h"

namespace orvanex {

/// What the copies need to know of the run.
struct CopyContext {
  std::string WorkDirectory;
  std::uint16_t LastCallDate = 0;  // day number of the caller's previous call
  std::string LastCallTime;        // HH:MM of the previous call
  FileList* List = nullptr;
};

/// The longest source or destination name a copy accepts.
constexpr std::size_t kMaxCopyPath = 64;

/// The name a copy gets in the work folder: the bulletin name BLT-c.n when the
/// bulletin number is above 0, else the source's own file name.
std::string CopyDestination(const CopyContext& context, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber);

/// True when the file changed after the caller's previous call (to the
/// minute, strictly later).
bool IsNewerThanLastCall(const CopyContext& context, const host::FileStamp& stamp);

/// One copy packet mode attempts.
struct CopyAttempt {
  char Option = ' ';           // the option letter that asks for it: W, N, F, G or B
  std::int64_t Bulletin = 0;   // the bulletin number; 0 for a screen
  bool OnlyWhenNewer = false;  // N, and a bulletin flagged Y
  std::string Source;          // the source's DOS name, as the board gives it
  std::string Destination;     // the work folder + As
  std::string As;              // the copy's name in the work folder

  // The tests that need no write, filled in by TestCopySource and, for the
  // plan, TestCopyDestination.
  bool NameTooLong = false;    // the source's or the copy's name
  host::HostPath SourceHostPath;  // empty when the name refers to no file
  bool SourceOpens = false;
  int SourceError = 0;                   // the system's reason when it does not open
  std::optional<host::FileStamp> Stamp;  // the source's last change
  host::Status StampRead;                // the read of its date and time: done, or why not
  bool Newer = false;                    // changed after the caller's previous call
  bool DestinationIsSource = false;      // the source is already the copy
  bool DestinationReadOnly = false;
  bool WorkFolderMissing = false;

  /// Whether the copy is made: none when unknown (the plan without a work
  /// folder), or, in the door, while the copy itself is still to decide it.
  std::optional<bool> Copied;
  std::string Why;
};

/// The words of a name that is too long for a copy.
constexpr std::string_view kNameTooLong = "name longer than 64 characters";

/// The screens the option letters W, N, F and G ask for, in that order.
std::vector<CopyAttempt> ListScreenCopies(const CopyContext& context,
                                          const ProgramConfiguration& config,
                                          const HostConfiguration& hostConfig,
                                          const ConferenceTable& table);

/// The bulletins a bulletin list asks for, and how the reading of it went.
struct [[nodiscard]] BulletinCopies {
  std::vector<CopyAttempt> Attempts;  // none when the list could not be read
  host::Status Read;                  // the reads of the list and of its size
};

/// The bulletins of the open bulletin list that `bulletinFlags` mark "F" or
/// "Y", in ascending order, up to the smaller of its 30-byte records and the
/// flags. Only the records of marked bulletins are read. When a read of the
/// list (or its size) fails, none, and the failure with the system's error.
BulletinCopies ListBulletinCopies(const CopyContext& context, std::string_view bulletinFlags,
                                  const host::File& bulletinList);

/// A copy of `source` (its name ends at a NUL byte), named as CopyDestination
/// names it.
CopyAttempt MakeCopyAttempt(const CopyContext& context, char option, std::string_view source,
                            std::int64_t bulletinNumber, std::int64_t conferenceNumber,
                            bool onlyWhenNewer);

/// The tests of the names and the source, in the order packet mode makes
/// them: a name longer than 64 characters, the source's opening (kept open
/// in `source`), its date and time read (a source whose time cannot be read
/// is not copied, as one that does not open), and its date against the
/// caller's previous call. Sets Copied to false, with the reason, when one of
/// them stops the copy.
void TestCopySource(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt,
                    host::File& source);

/// A source's last change beside the caller's previous call, as the words of
/// a copy's test say it: "changed MM-DD-YY HH:MM, last call MM-DD-YY HH:MM".
std::string LastCallComparison(const CopyContext& context, const host::FileStamp& stamp);

/// True when the destination of `attempt` is its open `source` itself, by
/// whatever name it is reached (a screen the board keeps in the work folder):
/// the copy is then listed as it stands, neither emptied nor copied.
bool SourceIsItsCopy(const host::Context& cx, const host::File& source, const CopyAttempt& attempt);

}  // namespace orvanex
