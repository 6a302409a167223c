// The bulletin scan: the main conference's bulletins that the bulletin flags
// mark, copied into the packet under their bulletin names.
#pragma once

#include <string_view>

#include "packet/copying.h"
#include "platform/host.h"

namespace orvanex {

namespace bulletin_list {

// The bulletin list: 30-byte records, record k describing bulletin k.
constexpr std::size_t kBulletinRecordSize = 30;

}  // namespace bulletin_list

/// Copies each bulletin flagged "F", and each flagged "Y" that changed after
/// the caller's previous call, calling `made` for each one copied. A missing
/// list is created empty, as the board does. Prints nothing.
void ScanBulletins(const host::Context& cx, const CopyContext& context,
                   std::string_view bulletinFlags, std::string_view mainBulletinList,
                   const CopyMade& made);

}  // namespace orvanex
