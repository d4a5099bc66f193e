/*
 * Builds a mono 16-bit PCM WAV image in memory, saves it, and works out the playing time of WAV
 * bytes. Numbers are put together and taken apart by shifts, so the result does not depend on the
 * machine's byte order. wavDuration takes the byte rate from the format chunk and divides the
 * length of the sound data by it.
 */
#include "voice/WavFile.h"

#include <cstring>

#include "engine/FileUtils.h"

namespace YVSDK {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Callers must make sure that at + 3 lies inside b; the size checks in wavDuration do so.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
    return std::memcmp(&b[at], tag, 4) == 0;
}

}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& samples, unsigned sampleRate) {
    // One second at 8000 Hz gives 16000 data bytes, a RIFF size of 16036 (the 44-byte header less
    // its first 8, plus the data) and a byte rate of 16000.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);  // byte rate
    put16(out, 2);               // block align
    put16(out, 16);              // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, unsigned sampleRate) {
    return eng::FileUtils::getInstance()->writeDataToFile(encodeWav(samples, sampleRate), path);
}

std::optional<double> wavDuration(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) return std::nullopt;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = get32(b, at + 4);
        const size_t body = at + 8;
        if (tagAt(b, at, "fmt ")) {
            if (size < 16 || body + 16 > b.size() || get16(b, body) != 1) return std::nullopt;
            byteRate = get32(b, body + 8);
        } else if (tagAt(b, at, "data")) {
            // Also covers a data chunk that comes before the format chunk, and prevents a division
            // by zero.
            if (byteRate == 0) return std::nullopt;
            // A truncated file plays what it holds.
            const size_t held = std::min<size_t>(size, b.size() - body);
            return static_cast<double>(held) / byteRate;
        }
        // body cannot exceed b.size() here, so the subtraction does not wrap.
        if (size > b.size() - body) return std::nullopt;
        // Chunks are padded to even length: a size of 5 advances 6 bytes.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace YVSDK
