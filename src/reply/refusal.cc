#include "reply/refusal.h"

#include <array>

#include "io/read_window.h"
#include "util/little_endian.h"

namespace orvanex {

std::string AccessReason(const AccessFacts& facts) {
  // The rows in the order the rule takes them (MayUseConference).
  if (facts.Expired && !facts.Registered) {
    return "barred: the board's lockout (expired bit set without registration)";
  }
  if (facts.Registered && facts.Expired) return "member: registered, kept after expiry";
  if (facts.Registered && !facts.RegistrationExpired) return "member: registered";
  const std::string lapsed = facts.Registered ? "registration expired; " : "";
  if (facts.Public && facts.RequiredLevel <= facts.EffectiveLevel) {
    return lapsed + "open: public at level " + std::to_string(facts.RequiredLevel);
  }
  if (!facts.Public) return lapsed + "closed: not public";
  return lapsed + "closed: needs level " + std::to_string(facts.RequiredLevel) + ", caller has " +
         std::to_string(facts.EffectiveLevel);
}

namespace {

// One record is read: a small window does.
constexpr std::size_t kOneRecordWindow = 512;

}  // namespace

std::string ConferenceAccessReason(std::int64_t k, const ConferenceTable& table,
                                   const UserDoorFile& user, const host::File& names,
                                   std::int16_t highestConference) {
  if (k == 0) return "main conference: always";
  if (k > highestConference) return "above the highest conference (line 108)";
  if (k < 0 || k >= static_cast<std::int64_t>(table.Entries.size())) {
    return "not in the user file's conferences";
  }
  io::ReadWindow window = io::MakeReadWindow(names, kOneRecordWindow);
  std::array<unsigned char, 2> sizeBytes{};
  io::ReadThrough(window, 0, sizeBytes.data(), sizeBytes.size());
  const std::int64_t recordSize = GetI16(sizeBytes.data());
  const auto record =
      recordSize > 0 ? ReadConferenceRecord(window, recordSize, k) : std::nullopt;
  // A record that could not be read tells nothing of the conference.
  if (window.Error != 0) {
    host::ReportCannotRead(table.NamesPath, names, window.Error);
    return "the conference names file cannot be read";
  }
  if (!record) return "no record in the names file";
  CallerStanding standing;
  standing.RegistrationExpired = table.RegistrationExpired;
  standing.EffectiveLevel = table.EffectiveLevel;
  return AccessReason(FactsOf(user, standing, *record, k));
}

std::string RequestRefusal(const MessageHeader& header, const ConferenceTable& table,
                           const UserDoorFile& user, const host::File& names,
                           std::int16_t highestConference) {
  if (header.Request != "ADD" && header.Request != "DROP") return "no ADD or DROP";
  const std::int64_t k = header.Conference;
  const std::int64_t count = static_cast<std::int64_t>(table.Entries.size());
  if (k < 0 || k >= count) {
    return "not a known conference: the user file holds conferences 0 to " +
           std::to_string(count - 1);
  }
  if (!table.Entries[static_cast<std::size_t>(k)].Accessible) {
    return "not accessible: " +
           ConferenceAccessReason(k, table, user, names, highestConference);
  }
  const std::int64_t bits = static_cast<std::int64_t>(user.SelectedBits.size()) * 8;
  if (k >= bits) {
    return "outside the selection bit field, which holds conferences 0 to " +
           std::to_string(bits - 1);
  }
  return {};
}

}  // namespace orvanex
