/*
 * Turns text into integers by two rules: parseInteger refuses a word with anything but digits
 * after its sign, while leadingInteger stops at the first other character and keeps what it has.
 */
#include "uci/numbers.h"

#include <limits>

bool parseInteger(const std::string& word, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  // An empty word or a bare sign fails here; value is written only on success.
  if (i == word.size()) return false;
  uint64_t magnitude = 0;
  const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    if (magnitude <= limit) magnitude = magnitude * 10 + uint64_t(word[i] - '0');
  }
  if (magnitude > limit) magnitude = limit;
  value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  return true;
}

int32_t leadingInteger(const char* text) {
  if (!text) return 0;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // Capping after each digit keeps the next multiplication well inside 64 bits: 2147483648
    // becomes 2147483647.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(negative ? -value : value);
}
