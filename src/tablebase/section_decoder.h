// One compressed section of a table file: its pairs header, and the decoding
// of the value stored for a position index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tablebase/tb_types.h"

// Little-endian fields of the file headers.
inline uint32_t loadLe16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t loadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct SectionSizes {
  uint64_t indexTable;
  uint64_t sizeTable;
  uint64_t data;
};

// Reads the pairs header at offset `at` of a file of fileSize bytes, for a
// section of `positions` positions; advances `at` to the next header. None
// when the header does not fit in the file or cannot describe a valid code.
SectionDecoder* parseSectionDecoder(const uint8_t* file, size_t fileSize, size_t& at, uint64_t positions, bool isWdl,
                                    SectionSizes& sizes);
void freeSectionDecoder(SectionDecoder* decoder);

constexpr int DECODE_FAILED = -1;

// The value byte stored for index, or DECODE_FAILED when the section's
// tables or data are inconsistent (a corrupt file).
int decodeValue(const SectionDecoder& decoder, uint64_t index);
