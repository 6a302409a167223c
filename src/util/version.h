// The program's name and version, as the door and its tools show them.
#pragma once

#include <string_view>

namespace orvanex {

constexpr std::string_view kVersion = "Orvanex Ver 1.00";

}  // namespace orvanex
