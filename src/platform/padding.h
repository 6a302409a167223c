// The blanks DOS pads names with, which it ignores: shared by the host layers.
#pragma once

#include <string>
#include <string_view>

namespace orvanex::host {

/// DOS pads both parts of an 8.3 name with blanks and ignores them: drops the
/// blanks at the end of `part` (one folder or file name) and at the end of
/// what stands before its last dot. Blanks inside a name stay.
std::string DropPadding(std::string_view part);

/// DropPadding on every part of `name`, the parts divided by any byte of
/// `separators`.
std::string DropPaddingOfEveryPart(std::string_view name, std::string_view separators);

}  // namespace orvanex::host
