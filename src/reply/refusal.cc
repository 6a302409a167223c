/*
 * Puts access and request decisions into short texts and changes nothing. RefusalWords goes into a
 * conference's access only for NotAccessible, through ConferenceAccessReason and
 * ConferenceAccessWords, which reaches AccessReason when the access rule decided. In each switch
 * the last case breaks out to the return below it, so every path ends in a text.
 */
#include "reply/refusal.h"

namespace orvanex {

std::string AccessReason(const AccessFacts& facts) {
  // Put only before the open and closed texts, as the member and lockout texts already tell the
  // registration's state. A registered caller at LevelTooLow with level 10 where 20 is needed
  // reads "registration expired; closed: needs level 20, caller has 10".
  const std::string lapsed = facts.Registered ? "registration expired; " : "";
  switch (DecideAccessRow(facts)) {
    case AccessRow::Barred:
      return "barred: the board's lockout (expired bit set without registration)";
    case AccessRow::KeptAfterExpiry:
      return "member: registered, kept after expiry";
    case AccessRow::Registered:
      return "member: registered";
    case AccessRow::Open:
      return lapsed + "open: public at level " + std::to_string(facts.RequiredLevel);
    case AccessRow::NotPublic:
      return lapsed + "closed: not public";
    case AccessRow::LevelTooLow:
      break;
  }
  return lapsed + "closed: needs level " + std::to_string(facts.RequiredLevel) + ", caller has " +
         std::to_string(facts.EffectiveLevel);
}

std::string ConferenceAccessWords(const ConferenceAccess& access) {
  switch (access.Kind) {
    case ConferenceAccessKind::Main:
      return "main conference: always";
    case ConferenceAccessKind::AboveHighest:
      return "above the highest conference (line 108)";
    case ConferenceAccessKind::NotInUserFile:
      return "not in the user file's conferences";
    case ConferenceAccessKind::NoRecord:
      return "no record in the names file";
    case ConferenceAccessKind::ByRule:
      break;
  }
  return AccessReason(access.Facts);
}

std::string ConferenceAccessReason(const ConferenceTable& table, std::int64_t k) {
  const ConferenceAccess access = AccessOf(table, k);
  // A names file that could not be read tells nothing of a conference its
  // record would decide.
  const bool needsRecord =
      access.Kind == ConferenceAccessKind::NoRecord || access.Kind == ConferenceAccessKind::ByRule;
  // The other kinds are settled without a record, so their words hold even after a failed read.
  if (needsRecord && !table.NamesRead) return "the conference names file cannot be read";
  return ConferenceAccessWords(access);
}

std::string RefusalWords(RequestOutcome outcome, const MessageHeader& header,
                         const ConferenceTable& table, const UserDoorFile& user) {
  const std::int64_t k = header.Conference;
  switch (outcome) {
    case RequestOutcome::Acted:
      return {};
    case RequestOutcome::NoRequest:
      return "no ADD or DROP";
    case RequestOutcome::UnknownConference:
      return "not a known conference: the user file holds conferences 0 to " +
             std::to_string(table.Entries.size() - 1);
    case RequestOutcome::NotAccessible:
      return "not accessible: " + ConferenceAccessReason(table, k);
    case RequestOutcome::OutsideSelection:
      break;
  }
  // Eight conferences to a byte: 5 bytes give 0 to 39. The cast comes before the subtraction, so
  // the arithmetic stays signed.
  return "outside the selection bit field, which holds conferences 0 to " +
         std::to_string(static_cast<std::int64_t>(user.SelectedBits.size()) * 8 - 1);
}

}  // namespace orvanex
