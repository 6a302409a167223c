#include "inspect/packet_plan.h"

#include "platform/host.h"
#include "util/text.h"

namespace orvanex::inspect {
namespace {

void Refuse(CopyAttempt& attempt, std::string why) {
  attempt.Copied = false;
  attempt.Why = std::move(why);
}

}  // namespace

bool WorkFolderExists(const host::Context& cx, std::string_view workDirectory) {
  return workDirectory.empty() || host::IsFolder(cx, workDirectory);  // empty: the current folder
}

void TestCopyDestination(const host::Context& cx, const CopyContext& context, CopyAttempt& attempt,
                         const host::File& source, bool workFolderExists) {
  attempt.WorkFolderMissing = !workFolderExists;
  if (attempt.WorkFolderMissing) return Refuse(attempt, "the work folder does not exist");
  // A source that is its own copy (a screen the board keeps in the work folder)
  // is listed as it stands.
  attempt.DestinationIsSource = SourceIsItsCopy(cx, source, attempt);
  if (attempt.DestinationIsSource) {
    attempt.Copied = true;
    attempt.Why = "the source is the copy itself: listed as it stands";
    return;
  }
  attempt.DestinationReadOnly = host::IsReadOnlyFile(cx, attempt.Destination);
  if (attempt.DestinationReadOnly) return Refuse(attempt, "a read-only file of that name");
  attempt.Copied = true;
  attempt.Why = attempt.OnlyWhenNewer && attempt.Stamp
                    ? "newer than the last call: " + LastCallComparison(context, *attempt.Stamp)
                    : "copied";
}

std::vector<CopyAttempt> PlanPacketCopies(const host::Context& cx, const CopyContext& context,
                                          const ProgramConfiguration& config,
                                          const HostConfiguration& hostConfig,
                                          const ConferenceTable& table, bool workFolderGiven) {
  std::vector<CopyAttempt> attempts = ListScreenCopies(context, config, hostConfig, table);
  if (HasOption(config, 'B')) {
    // Opened for reading only: a missing list is not created here.
    const std::string name = UpToNul(table.MainBulletinList);
    const host::File list = host::OpenForReading(cx, name);
    BulletinCopies copies = ListBulletinCopies(context, config.BulletinFlags, list);
    for (CopyAttempt& attempt : copies.Attempts) attempts.push_back(std::move(attempt));
    if (!copies.Read) host::ReportCannotRead(cx, name, list, copies.Read.Error);
  }
  // The work folder is the same for every copy: looked at once.
  const bool workFolderExists = workFolderGiven && WorkFolderExists(cx, context.WorkDirectory);
  for (CopyAttempt& attempt : attempts) {
    host::File source;
    TestCopySource(cx, context, attempt, source);
    // A source whose name is too long is not opened; where it is still shows.
    if (attempt.SourceHostPath.Empty())
      attempt.SourceHostPath = host::HostPathOf(cx, attempt.Source);
    if (attempt.Copied.has_value()) continue;
    if (!workFolderGiven) {
      attempt.Why = "no work folder given";
      continue;
    }
    TestCopyDestination(cx, context, attempt, source, workFolderExists);
  }
  return attempts;
}

}  // namespace orvanex::inspect
