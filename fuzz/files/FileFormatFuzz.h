#pragma once
// libFuzzer-style entries over the files the client reads at start-up and on every screen: the
// data tables (DTBL), the tile slot table (XML), the layouts (JSON under the .csb names), and the
// settings files (the configuration and kit settings XML, the stored settings JSON). Besides the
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

}  // namespace filefuzz
