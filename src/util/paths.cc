#include "util/paths.h"

#include "util/text.h"

namespace orvanex {

std::string AddSeparator(std::string_view text, std::string_view separator) {
  if (text.empty()) return {};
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

bool LooksLikeDosName(std::string_view name) {
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive || name.find('\\') != std::string_view::npos;
}

}  // namespace orvanex
