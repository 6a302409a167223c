/*
 * Words the one-line summary that Run passes to host::Log: PacketSummary or ReplySummary for a run
 * that got through, StoppedSummary for one that ended early. The functions build text from results
 * handed to them and print nothing. The closing pieces from UncopiedWithoutNames and ReplyTail are
 * empty or bring their own leading "; ", so they are joined on without a test.
 */
#include "run/run_log.h"

#include "reply/refusal.h"
#include "util/text.h"

namespace orvanex {
namespace {

std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// What became of the reply, after the list of its control messages.
std::string ReplyTail(const ReplyFacts& facts) {
  const ReplyScanResult& scan = *facts.Scan;
  const std::string leftAsUploaded =
      "the reply left as uploaded, its control messages still in it (the board will post them)";
  // Only a run with known names, a readable reply and at least one request gets here; ReplySummary
  // returns earlier for the others.
  switch (facts.Outcome) {
    case ReplyOutcome::Unchanged:
    case ReplyOutcome::Replaced:
      return {};
    case ReplyOutcome::NotStored:
      return "; USERS.SYS not written, so no change was stored; " + leftAsUploaded;
    case ReplyOutcome::ReplyNotRead:  // ReplySummary says it in place of the list
      return {};
    case ReplyOutcome::CopyNotWritten:
      return "; " + leftAsUploaded + ": its filtered copy " + scan.TempReplyPath +
             " could not be written";
    case ReplyOutcome::CopyNotRenamed:
      return "; " + leftAsUploaded + ": its filtered copy " + scan.TempReplyPath +
             " could not take its place";
  }
  return {};
}

}  // namespace

// A given user file decides alone: a blank name in it gives "-", not the door record's name. The
// cut at the NUL comes before the trim, as blanks in front of the NUL would otherwise stay.
std::string CallerForLog(const UserDoorFile* user, const DoorRecord* door) {
  std::string caller;
  if (user != nullptr) {
    caller = TrimRight(UpToNul(CallerName(*user)));
  } else if (door != nullptr) {
    caller = TrimRight(UpToNul(FullName(*door)));
  }
  return caller.empty() ? "-" : caller;
}

std::string UncopiedWithoutNames(const ProgramConfiguration& config, bool namesKnown) {
  if (namesKnown) return {};
  // N and F both concern the one news file, so either letter counts.
  const bool news = HasOption(config, 'N') || HasOption(config, 'F');
  const bool bulletins = HasOption(config, 'B');
  if (news && bulletins) {
    return "; the news file and the bulletins not copied: their names come from the conference "
           "names file";
  }
  if (news) return "; the news file not copied: its name comes from the conference names file";
  if (bulletins) {
    return "; the bulletins not copied: their list's name comes from the conference names file";
  }
  return {};
}

// With three conferences and two names the line reads "packet ANN: CONTROL.DAT rewritten with 3
// conferences; listed: A.TXT B.TXT". The conference count is used only for Rewritten.
std::string PacketSummary(std::string_view caller, ControlFileOutcome control,
                          std::size_t listedConferences, const std::vector<std::string>& listed,
                          std::string_view uncopied) {
  std::string line = "packet " + std::string(caller) + ": CONTROL.DAT ";
  switch (control) {
    case ControlFileOutcome::Rewritten:
      line += "rewritten with " +
              Counted(static_cast<std::int64_t>(listedConferences), "conference", "conferences");
      break;
    case ControlFileOutcome::LeftAsTheBoardWroteIt:
      line += "left as the board wrote it";
      break;
    case ControlFileOutcome::NotWritten:
      line += "not written";
      break;
    case ControlFileOutcome::NotRead:
      line += "left as the board wrote it: it cannot be read";
      break;
  }
  line += "; listed:";
  if (listed.empty()) line += " nothing";
  for (const std::string& name : listed) line += " " + name;
  return line + std::string(uncopied);
}

std::string ReplySummary(std::string_view caller, const ReplyFacts& facts) {
  const ReplyScanResult& scan = *facts.Scan;
  std::string line = "reply " + std::string(caller) + ": " + scan.ReplyFilePath + ": ";
  // Missing names are tested first, so they take precedence over an unreadable reply.
  if (!facts.NamesKnown)
    return line + "control messages left in the reply (no conference names file)";
  if (!scan.Read) {
    return line +
           "the reply file cannot be read; USERS.SYS not written, the reply left as uploaded";
  }
  const std::string kept = Counted(scan.KeptCount, "message", "messages") + " kept";
  if (scan.RequestCount == 0) return line + "no control message; " + kept;
  // When only the filtered copy failed, accepted requests still read "done"; ReplyTail then tells
  // what became of the reply.
  const bool stored = facts.Outcome != ReplyOutcome::NotStored;
  bool first = true;
  for (const ScannedRequest& scanned : scan.Requests) {
    if (!first) line += ", ";
    first = false;
    const MessageHeader& request = scanned.Header;
    const std::string k = std::to_string(request.Conference);
    // These skip RefusalWords; an empty request text for conference 7 gives "- 7 ignored: no ADD
    // or DROP".
    if (scanned.Decision.Request == RequestOutcome::NoRequest) {
      line += (request.Request.empty() ? std::string("-") : request.Request) + " " + k +
              " ignored: no ADD or DROP";
      continue;
    }
    const std::string why =
        RefusalWords(scanned.Decision.Request, request, *facts.Table, *facts.User);
    if (!why.empty()) {
      line += request.Request + " " + k + " refused: " + why;
    } else {
      line += request.Request + " " + k + (stored ? " done" : " not stored");
    }
  }
  // `Requests` may hold fewer entries than were counted: 12 counted and 10 held adds ", and 2
  // more".
  const std::int64_t more = scan.RequestCount - static_cast<std::int64_t>(scan.Requests.size());
  if (more > 0) line += ", and " + std::to_string(more) + " more";
  return line + "; " + kept + ReplyTail(facts);
}

// Run passes whether the file opened as `unreadable`, since one that opened and still stopped the
// run failed in its read.
std::string StoppedSummary(bool replyMode, std::string_view name, bool unreadable,
                           std::string_view caller) {
  return std::string(replyMode ? "reply" : "packet") + " " + std::string(caller) +
         ": stopped: " + std::string(name) + (unreadable ? " cannot be read" : " not found");
}

}  // namespace orvanex
