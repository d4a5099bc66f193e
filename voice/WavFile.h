#pragma once
// 16-bit PCM WAV files, written and measured byte by byte (little-endian, bounds-checked).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace YVSDK {

// The bytes of a mono 16-bit PCM WAV file.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, unsigned sampleRate);
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, unsigned sampleRate);
// Seconds of sound in a PCM WAV file; none when the bytes are not one.
std::optional<double> wavDuration(const std::vector<uint8_t>& bytes);

}  // namespace YVSDK
