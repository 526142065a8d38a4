// Parsing a mapped table file into its sections. Every table the headers
// announce is checked to lie inside the file, and every piece list to match
// the table's material, so that probing never reads outside the mapping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tablebase/tb_types.h"

constexpr uint32_t WDL_MAGIC = 0x5D23E871;
constexpr uint32_t DTZ_MAGIC = 0xA50C66D7;

bool hasMagic(const uint8_t* data, size_t size, uint32_t magic);

// codeCounts[code]: the table's pieces per 4-bit piece code (colour relative
// to the table). False for a file that does not fit its headers; nothing is
// then left allocated.
bool parseWdlTable(WdlEntry& entry, const uint8_t* data, size_t size, const uint8_t codeCounts[16]);
bool parseDtzTable(DtzCacheEntry& entry, const uint8_t* data, size_t size, const uint8_t codeCounts[16]);

void freeWdlSections(WdlEntry& entry);
void freeDtzSections(DtzCacheEntry& entry);
