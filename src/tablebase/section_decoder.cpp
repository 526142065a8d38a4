/*
 * Turns the header of a compressed section into a decoder, and uses that decoder to find the value
 * at one position index. decodeValue goes from the index table to a block, reads variable-length
 * codes there until it meets the symbol covering the position, then splits that symbol down to a
 * single value. The decoder keeps pointers into the file bytes, which must outlive it.
 * parseSectionDecoder only reports the sizes of the index, size and data tables; the caller must
 * set their pointers before decoding.
 */
#include "tablebase/section_decoder.h"

#include <new>
#include <vector>

namespace {

constexpr uint32_t LEAF = 0xFFF;

// Three bytes hold two 12-bit numbers: 34 12 56 in hex gives left 234 and right 561.
inline uint32_t leftOf(const uint8_t* pattern) { return pattern[0] | uint32_t(pattern[1] & 0x0F) << 8; }
inline uint32_t rightOf(const uint8_t* pattern) { return uint32_t(pattern[1] >> 4) | uint32_t(pattern[2]) << 4; }

// One block holds the struct, the base values and the symbol lengths, so a single delete frees all
// of it. The 8-byte values come first to stay aligned.
SectionDecoder* allocateDecoder(uint32_t lengthCount, uint32_t symbolCount) {
  const size_t bytes = sizeof(SectionDecoder) + sizeof(uint64_t) * lengthCount + symbolCount;
  void* block = ::operator new(bytes);
  SectionDecoder* d = new (block) SectionDecoder{};
  d->baseValues = reinterpret_cast<uint64_t*>(d + 1);
  d->symbolLengths = reinterpret_cast<uint8_t*>(d->baseValues + lengthCount);
  return d;
}

// Number of values each symbol expands to, minus one. Symbols may refer to
// each other in any order, so this is a depth-first walk with an explicit
// stack; a reference out of range, a cycle or a run longer than a byte holds
// marks the section as corrupt.
bool computeSymbolLengths(SectionDecoder& d) {
  // OPEN marks symbols on the path being walked, so meeting one as a child means a cycle. When an
  // open symbol is back on top of the stack, both its children are done.
  enum : uint8_t { UNSEEN, OPEN, DONE };
  std::vector<uint8_t> state(d.symbolCount, UNSEEN);
  std::vector<uint32_t> stack;
  for (uint32_t root = 0; root < d.symbolCount; ++root) {
    if (state[root] == DONE) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      const uint32_t s = stack.back();
      const uint8_t* pattern = d.symbolPatterns + 3 * s;
      if (state[s] == DONE) {
        stack.pop_back();
        continue;
      }
      if (rightOf(pattern) == LEAF) {
        d.symbolLengths[s] = 0;
        state[s] = DONE;
        stack.pop_back();
        continue;
      }
      const uint32_t left = leftOf(pattern), right = rightOf(pattern);
      if (left >= d.symbolCount || right >= d.symbolCount) return false;
      if (state[s] == UNSEEN) {
        state[s] = OPEN;
        for (uint32_t child : {left, right}) {
          if (state[child] == OPEN) return false;
          if (state[child] == UNSEEN) stack.push_back(child);
        }
        continue;
      }
      // Lengths are stored minus one: two leaves give 0 + 0 + 1 = 1, meaning two values.
      const uint32_t length = uint32_t(d.symbolLengths[left]) + d.symbolLengths[right] + 1;
      if (length > 255) return false;
      d.symbolLengths[s] = static_cast<uint8_t>(length);
      state[s] = DONE;
      stack.pop_back();
    }
  }
  return true;
}

// Big-endian bytes of a block from offset at; bytes past the block read as
// zero (a valid block never needs them, they only fill the window).
inline uint64_t loadBlockBytes(const uint8_t* block, uint64_t blockSize, uint64_t at, int count) {
  uint64_t v = 0;
  if (at + count <= blockSize) {
    for (int i = 0; i < count; ++i) v = v << 8 | block[at + i];
    return v;
  }
  for (int i = 0; i < count; ++i) v = v << 8 | (at + i < blockSize ? block[at + i] : 0);
  return v;
}

}  // namespace

SectionDecoder* parseSectionDecoder(const uint8_t* file, size_t fileSize, size_t& at, uint64_t positions, bool isWdl,
                                    SectionSizes& sizes) {
  sizes = SectionSizes{0, 0, 0};
  if (at > fileSize || fileSize - at < 2) return nullptr;
  const uint8_t* h = file + at;
  if (h[0] & 0x80) {
    // In a constant section minLength carries the value and indexBits 0 marks the case, so
    // decodeValue returns without touching a table.
    SectionDecoder* d = allocateDecoder(0, 0);
    d->indexBits = 0;
    d->minLength = isWdl ? h[1] : 0;
    at += 2;
    return d;
  }
  if (fileSize - at < 12) return nullptr;
  const uint32_t blockSizeExponent = h[1], indexBits = h[2], extraSizes = h[3];
  const uint32_t blockCount = loadLe32(h + 4);
  const uint32_t maxLength = h[8], minLength = h[9];
  // Codes are read from a window that always holds at least 32 fresh bits.
  if (minLength < 1 || maxLength < minLength || maxLength > 32) return nullptr;
  // indexBits 0 is kept for constant sections, and an exponent of at most 31 keeps the data size
  // below within 64 bits.
  if (indexBits < 1 || indexBits > 32 || blockSizeExponent > 31 || blockCount == 0) return nullptr;
  const uint32_t lengthCount = maxLength - minLength + 1;
  uint64_t headerSize = 12 + 2 * uint64_t(lengthCount);
  if (fileSize - at < headerSize) return nullptr;
  const uint32_t symbolCount = loadLe16(h + 10 + 2 * lengthCount);
  headerSize += 3 * uint64_t(symbolCount) + (symbolCount & 1);
  if (fileSize - at < headerSize || symbolCount == 0) return nullptr;

  SectionDecoder* d = allocateDecoder(lengthCount, symbolCount);
  d->blockSizeExponent = blockSizeExponent;
  d->indexBits = indexBits;
  d->minLength = minLength;
  d->maxLength = maxLength;
  d->symbolCount = symbolCount;
  d->blockCount = blockCount;
  d->sizeEntries = uint64_t(blockCount) + extraSizes;
  d->offsets = h + 10;
  d->symbolPatterns = h + 12 + 2 * lengthCount;
  if (!computeSymbolLengths(*d)) {
    freeSectionDecoder(d);
    return nullptr;
  }

  uint64_t* base = d->baseValues;
  // Longer codes have smaller values, so each base follows from the next longer one. With lengths
  // 1 to 3 and offsets 3, 2, 0 the bases are 1, 1, 0; shifted to the top of 64 bits, they compare
  // directly with the code window.
  base[lengthCount - 1] = 0;
  for (int l = int(maxLength) - 1; l >= int(minLength); --l) {
    const int i = l - int(minLength);
    base[i] = (base[i + 1] + loadLe16(d->offsets + 2 * i) - loadLe16(d->offsets + 2 * (i + 1))) / 2;
  }
  for (uint32_t i = 0; i < lengthCount; ++i) base[i] <<= 64 - (minLength + i);

  d->indexEntries = (positions + (uint64_t(1) << indexBits) - 1) >> indexBits;
  sizes.indexTable = 6 * d->indexEntries;
  sizes.sizeTable = 2 * (uint64_t(blockCount) + extraSizes);
  sizes.data = uint64_t(blockCount) << blockSizeExponent;
  at += headerSize;
  return d;
}

void freeSectionDecoder(SectionDecoder* decoder) {
  if (!decoder) return;
  decoder->~SectionDecoder();
  ::operator delete(decoder);
}

int decodeValue(const SectionDecoder& d, uint64_t index) {
  if (d.indexBits == 0) return static_cast<int>(d.minLength);

  const uint64_t mainIndex = index >> d.indexBits;
  if (mainIndex >= d.indexEntries) return DECODE_FAILED;
  // An index entry is relative to the middle of its span. With indexBits 8, index 1000 falls in
  // span 3 at 232, so literal starts at 232 - 128 = 104 before the entry's own offset is added.
  int64_t literal = int64_t(index & ((uint64_t(1) << d.indexBits) - 1)) - (int64_t(1) << (d.indexBits - 1));
  const uint8_t* entry = d.indexTable + 6 * mainIndex;
  uint32_t block = loadLe32(entry);
  literal += loadLe16(entry + 4);

  // The index entry names a block near the value (possibly just past the
  // last one); walk to the one holding it, reading only the size table.
  if (literal < 0) {
    // Sizes are stored minus one: stepping back over a block of size 99 turns -30 into 70.
    do {
      if (block == 0 || block > d.sizeEntries) return DECODE_FAILED;
      --block;
      literal += int64_t(loadLe16(d.sizeTable + 2 * uint64_t(block))) + 1;
    } while (literal < 0);
  } else {
    for (;;) {
      if (block >= d.sizeEntries) return DECODE_FAILED;
      const int64_t size = loadLe16(d.sizeTable + 2 * uint64_t(block));
      if (literal <= size) break;
      literal -= size + 1;
      ++block;
    }
  }
  if (block >= d.blockCount) return DECODE_FAILED;

  const uint64_t blockSize = uint64_t(1) << d.blockSizeExponent;
  const uint8_t* blockData = d.data + uint64_t(block) * blockSize;
  uint64_t code = loadBlockBytes(blockData, blockSize, 0, 8);
  uint64_t readAt = 8;
  uint64_t bitsUsed = 0;
  const uint64_t blockBits = blockSize * 8;
  int bitCount = 0;
  const uint32_t minLength = d.minLength;
  uint32_t symbol;
  for (;;) {
    // The first base not above the window gives the code's length; the longest length has base 0,
    // so the search ends. With lengths 1 to 3 and offsets 3, 2, 0, a window starting 01 has length
    // 2 and yields symbol 2.
    uint32_t l = minLength;
    while (code < d.baseValues[l - minLength]) ++l;
    symbol = loadLe16(d.offsets + 2 * (l - minLength)) +
             static_cast<uint32_t>((code - d.baseValues[l - minLength]) >> (64 - l));
    bitsUsed += l;
    if (symbol >= d.symbolCount || bitsUsed > blockBits) return DECODE_FAILED;
    if (literal < int64_t(d.symbolLengths[symbol]) + 1) break;
    literal -= int64_t(d.symbolLengths[symbol]) + 1;
    code <<= l;
    bitCount += l;
    // After 40 used bits, 24 are left at the top, and the next 32 go in just below them with a
    // shift of 8.
    if (bitCount >= 32) {
      bitCount -= 32;
      code |= loadBlockBytes(blockData, blockSize, readAt, 4) << bitCount;
      readAt += 4;
    }
  }

  // literal now counts within this symbol's values: if left covers 2 values, literal 3 becomes 1
  // in right. Parsing has ruled out cycles, so a leaf is reached.
  while (rightOf(d.symbolPatterns + 3 * symbol) != LEAF) {
    const uint8_t* pattern = d.symbolPatterns + 3 * symbol;
    const uint32_t left = leftOf(pattern);
    if (literal < int64_t(d.symbolLengths[left]) + 1) {
      symbol = left;
    } else {
      literal -= int64_t(d.symbolLengths[left]) + 1;
      symbol = rightOf(pattern);
    }
  }
  return d.symbolPatterns[3 * symbol];
}
