// Group 4 strips as the outside readers take them: a bare CCITT group 4 strip (fax data, white 0)
// wrapped in a TIFF file of one strip, min-is-white, so that libtiff and the outside tools decode it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace pelmo::test {

// False when the file cannot be written.
bool WriteGroup4Tiff(const std::filesystem::path& file, std::span<const uint8_t> strip, uint32_t width, uint32_t lines);

}  // namespace pelmo::test
