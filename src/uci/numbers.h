// Strict reading of decimal numbers from command words.
#pragma once

#include <cstdint>
#include <string>

// True when word is an optional sign followed by decimal digits and nothing
// else; value is then the number, saturated to the 64-bit range.
bool parseInteger(const std::string& word, int64_t& value);

// Lenient reading of a command-line argument: the leading digits after an
// optional sign, 0 when there are none.
int32_t leadingInteger(const char* text);
