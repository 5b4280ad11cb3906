// Records of the BBS's shared binary files, read and rewritten in place under fcntl locks on
// the bytes concerned, so that the BBS and the other nodes see either the old or the new
// record and nothing else of the file changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// size bytes at offset, read under a shared lock. Faults at checkpoint: 53 when the file is
// missing, 62 when it ends before offset + size.
std::vector<uint8_t> ReadRecordBytes(const std::string& path, int64_t offset, size_t size,
                                     int16_t checkpoint);

struct RecordWrite {
  enum Placement {
    kInPlace,      // over existing bytes at offset: the file must already reach offset + size
    kAppendRecord  // after the file's last whole record of recordSize bytes; created if missing
  };
  std::string path;  // a Linux path
  std::vector<uint8_t> bytes;
  Placement placement = kInPlace;
  int64_t offset = 0;
  int64_t recordSize = 0;
  int16_t checkpoint = 0;
};

// Writes all of them, in order, or none: every file is opened, locked and checked before the
// first byte is written, and when a write fails the records already written get their old
// bytes back. A failure faults with the error number and the checkpoint of its entry: 53 a
// missing file, 76 a missing directory, 70 a read-only or locked file, 63 a file that does not
// reach the record.
void WriteRecords(const std::vector<RecordWrite>& writes);

}  // namespace platform
