// Finding table files in the tablebase directories and mapping them read-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/tb_types.h"

// The SyzygyPath directories in search order.
extern std::vector<std::string> tablebaseDirs;

// Whether some directory holds name + extension (opened and closed at once).
bool tableFileExists(const std::string& name, const char* extension);

// Maps the first directory's name + extension whole and read-only. Returns the
// first byte, or none: found tells whether no directory had the file (false)
// or the file was there but could not be mapped (true, already reported).
const uint8_t* mapTablebaseFile(const std::string& name, const char* extension, TableMapping& mapping, bool& found);

// Whether the file of a mapping is now shorter than the mapping: reading the
// part past its end would kill the process (SIGBUS).
bool mappedFileShrank(const TableMapping& mapping);

void unmapTablebaseFile(TableMapping& mapping);
