// Block files: fixed-size records read straight into memory, with the pending I/O error.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/runtime.h"
#include "platform/runtime_detail.h"

using namespace runtime_detail;

void FileBindName(BlockFile& file, const std::string& name) {
  if (file.handle != nullptr) {
    std::fclose(file.handle);
    file.handle = nullptr;
  }
  file.name = name;
}

namespace {

void OpenExisting(BlockFile& file, int64_t recordSize, const char* mode) {
  if (IoErrorPending()) return;
  if (file.handle != nullptr) {
    std::fclose(file.handle);
    file.handle = nullptr;
  }
  // A record of no bytes would make every count meaningless; it is taken as one byte.
  file.recordSize = recordSize < 1 ? 1 : recordSize;
  file.handle = std::fopen(file.name.c_str(), mode);
  if (file.handle == nullptr) SetIoError(OpenErrorFromErrno(errno, file.name.c_str()));
}

}  // namespace

void FileOpenExisting(BlockFile& file, int64_t recordSize) {
  OpenExisting(file, recordSize, "r+b");
}

void FileOpenForReading(BlockFile& file, int64_t recordSize) {
  OpenExisting(file, recordSize, "rb");
}

void FileReadBlock(BlockFile& file, void* buffer, int64_t count) {
  if (!FileUsable(file.handle) || count <= 0) return;
  // A request larger than memory can hold cannot be satisfied: it is a short read.
  if (count > std::numeric_limits<int64_t>::max() / file.recordSize) {
    SetIoError(kReadError);
    return;
  }
  const size_t records = std::fread(buffer, static_cast<size_t>(file.recordSize),
                                    static_cast<size_t>(count), file.handle);
  if (static_cast<int64_t>(records) != count) SetIoError(kReadError);
}

void FileSeekRecord(BlockFile& file, int64_t record) {
  if (!FileUsable(file.handle)) return;
  // A position before the start or beyond what an offset can address is refused as a read error.
  if (record < 0 || record > std::numeric_limits<off_t>::max() / file.recordSize ||
      fseeko(file.handle, static_cast<off_t>(record * file.recordSize), SEEK_SET) != 0) {
    SetIoError(kReadError);
  }
}

int64_t FileSizeRecords(BlockFile& file) {
  if (!FileUsable(file.handle)) return 0;
  struct stat info {};
  if (fstat(fileno(file.handle), &info) != 0) {
    SetIoError(kReadError);
    return 0;
  }
  return static_cast<int64_t>(info.st_size) / file.recordSize;
}

// As with text files, the handle is released even while an error is pending.
void FileClose(BlockFile& file) {
  if (file.handle == nullptr) {
    SetIoError(kFileNotOpen);
    return;
  }
  const bool failed = std::fclose(file.handle) != 0;
  file.handle = nullptr;
  if (failed) SetIoError(kWriteError);
}
