#include "tablebase/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "board/output.h"

std::vector<std::string> tablebaseDirs;

namespace {

// The first directory's regular file of that name. Opening never blocks,
// whatever the name stands for (a FIFO would wait for a writer), and anything
// that is not a regular file is passed over.
int openTableFile(const std::string& name, const char* extension) {
  for (const std::string& dir : tablebaseDirs) {
    const std::string path = dir + "/" + name + extension;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    ::close(fd);
  }
  return -1;
}

}  // namespace

bool tableFileExists(const std::string& name, const char* extension) {
  const int fd = openTableFile(name, extension);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

const uint8_t* mapTablebaseFile(const std::string& name, const char* extension, TableMapping& mapping, bool& found) {
  mapping = TableMapping{};
  const int fd = openTableFile(name, extension);
  found = fd >= 0;
  if (!found) return nullptr;

  struct stat info;
  if (::fstat(fd, &info) != 0 || info.st_size < 0) {
    writeLine("info string CreateFileMapping() failed.");
    ::close(fd);
    return nullptr;
  }
  const size_t length = static_cast<size_t>(info.st_size);
  // An empty file cannot be mapped (mmap refuses a length of 0) and holds no
  // table: it is damaged like any other file too short for its header.
  if (length == 0) {
    writeLine("info string Corrupted table: " + name + extension);
    ::close(fd);
    return nullptr;
  }
  void* address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (address == MAP_FAILED) {
    const unsigned long error = static_cast<unsigned long>(errno);
    writeLine("info string MapViewOfFile() failed, name = " + name + extension + ", error = " + std::to_string(error) +
              ".");
    ::close(fd);
    return nullptr;
  }
  mapping.address = address;
  mapping.length = length;
  mapping.fd = fd;
  return static_cast<const uint8_t*>(address);
}

bool mappedFileShrank(const TableMapping& mapping) {
  if (!mapping.address) return false;
  struct stat info;
  return ::fstat(mapping.fd, &info) != 0 || info.st_size < 0 || static_cast<size_t>(info.st_size) < mapping.length;
}

void unmapTablebaseFile(TableMapping& mapping) {
  if (mapping.address) ::munmap(mapping.address, mapping.length);
  if (mapping.fd >= 0) ::close(mapping.fd);
  mapping = TableMapping{};
}
