#include "user/conference_table.h"

#include <algorithm>
#include <array>

#include "platform/host.h"
#include "platform/read_window.h"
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

std::string NameOf(const ConferenceEntry& entry) {
  return std::string(entry.Name.begin(), entry.Name.end());
}

void SetName(ConferenceEntry& entry, std::string_view bytes) {
  entry.Name.fill('\0');
  std::copy_n(bytes.begin(), std::min(bytes.size(), entry.Name.size()), entry.Name.begin());
}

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
  // The records lie one after another: read them in large pieces.
  host::ReadWindow window = host::MakeReadWindow(file, 256 * 1024);

  std::array<unsigned char, 2> sizeBytes{};
  host::ReadAt(file, 0, sizeBytes.data(), sizeBytes.size());
  const std::int64_t recordSize = GetI16(sizeBytes.data());

  SetName(table.Entries[0], ReadText(file, 2, kConfNameWidth));
  table.Entries[0].Accessible = true;
  table.MainNewsFile = ReadText(file, kMainNewsFileOffset, kMainNewsFileWidth);
  table.MainBulletinList = ReadText(file, kMainBulletinListOffset, kMainBulletinListWidth);

  // A record size of 0 or less holds no conference beyond the main one.
  const std::int64_t last = std::min<std::int64_t>(
      config.HighestConference, static_cast<std::int64_t>(table.Entries.size()) - 1);
  for (std::int64_t k = 1; k <= last && recordSize > 0; ++k) {
    std::array<unsigned char, kConfPrefixSize> prefix{};
    const std::int64_t got =
        host::ReadThrough(window, 2 + k * recordSize, prefix.data(), prefix.size());
    if (got != static_cast<std::int64_t>(prefix.size()))
      continue;  // the board has no such conference
    ConferenceEntry& entry = table.Entries[static_cast<std::size_t>(k)];
    SetName(entry, std::string_view(reinterpret_cast<const char*>(prefix.data()), kConfNameWidth));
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
