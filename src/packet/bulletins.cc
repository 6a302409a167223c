#include "packet/bulletins.h"

#include "packet/copy_list.h"
#include "platform/host.h"
#include "util/text.h"

namespace orvanex {

void ScanBulletins(const CopyContext& context, std::string_view bulletinFlags,
                   std::string_view mainBulletinList) {
  host::Print("Scanning Bulletins ...");
  // The board's own reading creates a missing list, empty.
  const host::File list = host::OpenOrCreate(UpToNul(mainBulletinList));
  for (CopyAttempt& attempt : ListBulletinCopies(context, bulletinFlags, list)) {
    if (CarryOutCopy(context, attempt)) host::Print(PrintedNumber(attempt.Bulletin));
  }
}

}  // namespace orvanex
