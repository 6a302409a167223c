#include "packet/bulletins.h"

#include <algorithm>
#include <array>

#include "platform/host.h"
#include "util/text.h"

namespace orvanex {

using namespace bulletin_list;

void ScanBulletins(const CopyContext& context, std::string_view bulletinFlags,
                   std::string_view mainBulletinList) {
  host::Print("Scanning Bulletins ...");
  // The board's own reading creates a missing list, empty.
  const host::File list = host::OpenOrCreate(UpToNul(mainBulletinList));
  const std::int64_t size = host::FileSize(list);
  const std::int64_t records = size > 0 ? size / std::int64_t{kBulletinRecordSize} : 0;
  const std::int64_t count =
      std::min<std::int64_t>(records, static_cast<std::int64_t>(bulletinFlags.size()));

  for (std::int64_t k = 1; k <= count; ++k) {
    const char flag = bulletinFlags[static_cast<std::size_t>(k - 1)];
    if (flag != 'Y' && flag != 'F') continue;
    std::array<char, kBulletinRecordSize> record{};
    host::ReadAt(list, (k - 1) * std::int64_t{kBulletinRecordSize}, record.data(), record.size());
    // The path ends at its first NUL byte, and its trailing blanks are padding.
    std::string path = UpToNul(std::string_view(record.data(), record.size()));
    while (!path.empty() && path.back() == ' ') path.pop_back();
    const bool copied =
        flag == 'F' ? CopyToWork(context, path, k, 0) : CopyIfNewer(context, path, k);
    if (copied) host::Print(PrintedNumber(k));
  }
}

}  // namespace orvanex
