// Operations on DOS path names as plain bytes: no file is touched and no case
// is changed. "\" separates folders; ChangeExtension takes "/" as one too,
// since the program's own path is a host path. ":" never separates.
#pragma once

#include <string>
#include <string_view>

namespace orvanex {

/// The text ending in `separator`: added when it does not end in it already;
/// the empty text stays empty.
std::string AddSeparator(std::string_view text, std::string_view separator);

/// The name with `extension` after the last dot of its last part (after the
/// last "\" or "/"); a name without a dot there is trimmed and gets "." and
/// the extension.
std::string ChangeExtension(std::string_view name, std::string_view extension);

/// The part of the name after its last "\", untrimmed; a name without one is
/// trimmed.
std::string StripPath(std::string_view name);

/// A POSIX host path with its "." parts and each "name/.." pair taken out, as
/// written: no file is looked at, so a link is not followed. A ".." that has
/// nothing before it to take out stays; the empty path stays empty.
std::string NormalizedHostPath(std::string_view path);

/// True when the name reads as a DOS name rather than a POSIX host path: it
/// begins with a drive ("C:") or holds a "\".
bool LooksLikeDosName(std::string_view name);

}  // namespace orvanex
