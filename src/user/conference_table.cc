#include "user/conference_table.h"

#include <algorithm>
#include <array>

#include "platform/host.h"
#include "util/paths.h"
#include "util/text.h"

namespace orvanex {
namespace {

std::string ReadText(const host::File& file, std::int64_t offset, std::size_t width) {
  std::string text(width, '\0');
  host::ReadAt(file, offset, text.data(), width);
  return text;
}

}  // namespace

bool MayUseConference(const AccessFacts& facts) {
  const bool barred = facts.Expired && !facts.Registered;
  const bool member = facts.RegistrationExpired ? facts.Expired : facts.Registered;
  const bool open = facts.Public && facts.RequiredLevel <= facts.EffectiveLevel;
  return !barred && (open || member);
}

bool RegistrationHasExpired(std::int32_t today, std::uint16_t expiryDate) {
  return today >= static_cast<std::int32_t>(expiryDate);
}

std::string ConferenceNamesPath(const HostConfiguration& config) {
  return ChangeExtension(config.ConferenceNamesFile, "@@@");
}

ConferenceTable BuildConferenceTable(const HostConfiguration& config, const UserDoorFile& user,
                                     std::int32_t today) {
  ConferenceTable table;
  table.RegistrationExpired = RegistrationHasExpired(today, U16Field(user, kExpiryDateOffset));
  table.EffectiveLevel = table.RegistrationExpired ? I16Field(user, kExpiredSecurityLevelOffset)
                                                   : I16Field(user, kSecurityLevelOffset);
  table.Entries.resize(std::max<std::size_t>(1, ConferenceCount(user)));

  const std::string namesFile = ConferenceNamesPath(config);
  host::Print("Reading " + namesFile + " ... ");
  host::File file = host::OpenForReading(namesFile);

  std::array<unsigned char, 2> sizeBytes{};
  host::ReadAt(file, 0, sizeBytes.data(), sizeBytes.size());
  const std::int64_t recordSize = GetI16(sizeBytes.data());

  table.Entries[0].Name = ReadText(file, 2, kConfNameWidth);
  table.Entries[0].Accessible = true;
  table.MainNewsFile = ReadText(file, kMainNewsFileOffset, kMainNewsFileWidth);
  table.MainBulletinList = ReadText(file, kMainBulletinListOffset, kMainBulletinListWidth);

  // A record size of 0 or less holds no conference beyond the main one.
  const std::int64_t last = std::min<std::int64_t>(
      config.HighestConference, static_cast<std::int64_t>(table.Entries.size()) - 1);
  for (std::int64_t k = 1; k <= last && recordSize > 0; ++k) {
    std::array<unsigned char, kConfPrefixSize> prefix{};
    const std::int64_t got = host::ReadAt(file, 2 + k * recordSize, prefix.data(), prefix.size());
    if (got != static_cast<std::int64_t>(prefix.size()))
      continue;  // the board has no such conference
    ConferenceEntry& entry = table.Entries[static_cast<std::size_t>(k)];
    entry.Name.assign(reinterpret_cast<const char*>(prefix.data()), kConfNameWidth);
    AccessFacts facts;
    facts.Registered = TestBit(user.RegisteredBits, k);
    facts.Expired = TestBit(user.ExpiredBits, k);
    facts.RegistrationExpired = table.RegistrationExpired;
    facts.Public = prefix[kPublicFlagOffset] != 0;
    facts.RequiredLevel = GetI16(&prefix[kRequiredLevelOffset]);
    facts.EffectiveLevel = table.EffectiveLevel;
    entry.Accessible = MayUseConference(facts);
    if (entry.Accessible) ++table.AccessibleCount;
  }
  return table;
}

}  // namespace orvanex
