#include "packet/bulletins.h"

#include "packet/copy_list.h"
#include "platform/host.h"
#include "util/text.h"

namespace orvanex {

void ScanBulletins(const host::Context& cx, const CopyContext& context,
                   std::string_view bulletinFlags, std::string_view mainBulletinList,
                   const CopyMade& made) {
  // The board's own reading creates a missing list, empty. One that neither
  // opens nor can be made holds no bulletin for the scan, and is said.
  const std::string name = UpToNul(mainBulletinList);
  const host::File list = host::OpenOrCreate(cx, name);
  host::ReportCannotOpen(cx, name, list);
  BulletinCopies copies = ListBulletinCopies(context, bulletinFlags, list);
  if (!copies.Read) host::ReportCannotRead(cx, name, list, copies.Read.Error);
  for (CopyAttempt& attempt : copies.Attempts) {
    if (CarryOutCopy(cx, context, attempt)) made(attempt);
  }
}

}  // namespace orvanex
