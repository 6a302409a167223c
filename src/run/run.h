// The run: one straight pass through the phases, in the board's fixed order.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "util/version.h"

namespace orvanex {

/// The banner's first words; the run prints them with the maker's notice.
constexpr std::string_view kBanner = "Orvanex Ver 1.00 - QWK conference door for PCBoard 15.0";
constexpr std::string_view kFarewell = "Thank-you for using Orvanex!";

/// Runs the program on `commandTail`, its configuration found from
/// `executablePath`. A tail of nothing but "/?", "-h", "--help" or
/// "--version" (in any case) prints the usage or the version and touches no
/// file. The run always ends with exit code 0.
int Run(const host::Context& cx, std::string_view commandTail,
        const host::HostPath& executablePath);

}  // namespace orvanex
