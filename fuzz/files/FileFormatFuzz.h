#pragma once
// libFuzzer-style entries over the files the client reads at start-up and on every screen: the
// data tables (DTBL), the tile slot table (XML), the layouts (JSON under the .csb names), the
// settings files (the configuration and kit settings XML, the stored settings JSON), and the
// resources and records read back (animations, atlases, WAV files, JSON-lines records). Besides the
// sanitizers' checks each aborts when a reader reports success for something it could not have
// read, or when what it read breaks its own limits. Shared by the fuzz targets and a smoke test.

#include <cstddef>
#include <cstdint>

namespace filefuzz {

// Each always returns 0, as LLVMFuzzerTestOneInput does.
int dataTableOne(const uint8_t* data, size_t size);  // first byte picks the table
int slotTableOne(const uint8_t* data, size_t size);
int layoutOne(const uint8_t* data, size_t size);
int settingsOne(const uint8_t* data, size_t size);   // first byte picks the file
// The other files the client reads back: animation (armature) files, sprite atlases (over a
// 64 x 64 picture "fuzz_atlas.png" in the same folder), WAV voice messages and the desktop
// stand-ins' JSON-lines records. The first byte picks the reader.
int resourceOne(const uint8_t* data, size_t size);

}  // namespace filefuzz
