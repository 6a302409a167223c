// Conference tables made by hand, for tests and fuzz targets that need a
// table without a names file.
#pragma once

#include "user/conference_table.h"

namespace orvanex::testing {

/// The rule's decision on a conference of a table made by hand: a member's
/// conference, or a closed one.
inline KeptAccess DecidedAccess(bool mayUse) {
  return KeptAccess(ConferenceAccess{ConferenceAccessKind::ByRule,
                                     mayUse ? AccessRow::Registered : AccessRow::NotPublic,
                                     mayUse,
                                     {}});
}

}  // namespace orvanex::testing
