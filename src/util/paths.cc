/*
 * Edits path text by slicing a view of the argument and returning a new string, so no result
 * refers to the caller's buffer. The functions work independently of one another and keep no
 * state. ChangeExtension and StripPath fall back on TrimRight when they find nothing to cut at.
 */
#include "util/paths.h"

#include <vector>

#include "util/text.h"

namespace orvanex {

std::string AddSeparator(std::string_view text, std::string_view separator) {
  if (text.empty()) return {};
  // Capped at the text's length, so that the subtraction below cannot wrap when the separator is
  // the longer one.
  const std::size_t n = separator.size() < text.size() ? separator.size() : text.size();
  if (text.substr(text.size() - n) == separator) return std::string(text);
  return std::string(text) + std::string(separator);
}

std::string ChangeExtension(std::string_view name, std::string_view extension) {
  // Only the last part of the name can hold the extension: a dot in a folder's
  // name (C:\PCB.V15\ORVANEX) is not one.
  const std::size_t lastSeparator = name.find_last_of("\\/");
  const std::size_t partStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  const std::size_t dot = name.rfind('.');
  // In C:\PCB.V15\ORVANEX the last dot is at 6 and partStart is 11, so the extension is appended
  // instead.
  if (dot != std::string_view::npos && dot >= partStart) {
    return std::string(name.substr(0, dot + 1)) + std::string(extension);
  }
  return TrimRight(name) + "." + std::string(extension);
}

std::string StripPath(std::string_view name) {
  const std::size_t slash = name.rfind('\\');
  if (slash != std::string_view::npos) return std::string(name.substr(slash + 1));
  return TrimRight(name);
}

std::string NormalizedHostPath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  const bool folder = path.size() > 1 && path.back() == '/';
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      // In a/../../b the first ".." takes out a and the second is kept, giving ../b; under a
      // leading "/" the second is dropped.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);  // above the folder it is taken from: kept
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // Past this line out is empty only for the empty path, where folder is false, so out.back()
  // below has a byte to read.
  if (out.empty() && !path.empty()) return ".";
  if (folder && out.back() != '/') out += '/';
  return out;
}

bool LooksLikeDosName(std::string_view name) {
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive || name.find('\\') != std::string_view::npos;
}

}  // namespace orvanex
