#include "run/run_log.h"

#include "reply/refusal.h"
#include "util/text.h"

namespace orvanex {

std::string CallerForLog(const UserDoorFile* user) {
  if (user == nullptr) return "-";
  return TrimRight(UpToNul(CallerName(*user)));
}

std::string PacketSummary(std::string_view caller, ControlFileOutcome control,
                          std::size_t listedConferences, const std::vector<std::string>& listed) {
  std::string line = "packet " + std::string(caller) + ": CONTROL.DAT ";
  switch (control) {
    case ControlFileOutcome::Rewritten:
      line += "rewritten with " + std::to_string(listedConferences) + " conferences";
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
  return line;
}

std::string ReplySummary(std::string_view caller, const ReplyFacts& facts) {
  std::string line = "reply " + std::string(caller) + ": ";
  if (!facts.NamesKnown)
    return line + "control messages left in the reply (no conference names file)";
  const ReplyScanResult& scan = *facts.Scan;
  if (scan.ReadError != 0) {
    return line + scan.ReplyFilePath +
           " cannot be read; USERS.SYS not written, the reply left as uploaded";
  }
  const std::string kept = std::to_string(scan.KeptCount) + " messages kept";
  if (scan.RequestCount == 0) return line + "no control message; " + kept;
  bool first = true;
  for (const MessageHeader& request : scan.Requests) {
    if (!first) line += ", ";
    first = false;
    const std::string k = std::to_string(request.Conference);
    if (request.Request != "ADD" && request.Request != "DROP") {
      line += (request.Request.empty() ? std::string("-") : request.Request) + " " + k +
              " removed: no ADD or DROP";
      continue;
    }
    const std::string why =
        RequestRefusal(request, *facts.Table, *facts.User, *facts.Names, facts.HighestConference);
    if (why.empty()) {
      line += request.Request + " " + k + " done";
    } else {
      line += request.Request + " " + k + " refused: " + why;
    }
  }
  const std::int64_t more = scan.RequestCount - static_cast<std::int64_t>(scan.Requests.size());
  if (more > 0) line += ", and " + std::to_string(more) + " more";
  line += "; " + kept;
  if (!facts.Stored) line += "; USERS.SYS not written, the reply left as uploaded";
  return line;
}

std::string StoppedSummary(bool replyMode, std::string_view name, bool unreadable) {
  return std::string(replyMode ? "reply" : "packet") + " -: stopped: " + std::string(name) +
         (unreadable ? " cannot be read" : " not found");
}

}  // namespace orvanex
