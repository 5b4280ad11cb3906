// Text files read line by line in bounded memory: a line ends at CR LF, LF alone or CR alone
// (as SplitLines has it), and a line longer than the reader's limit keeps only its first
// limit bytes, the rest being skipped unread into memory. Whatever the size of the file or of
// one of its lines, the reader holds one buffer (inside the object, so that a reader on the
// stack takes no heap) and one line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LineReader {
 public:
  static constexpr size_t kBufferBytes = 16384;

  // Opens the file for reading (a name resolved as ResolveDosPath does; no FIFO or device).
  // Each read takes at most bufferBytes (1 to kBufferBytes) bytes of it.
  LineReader(std::string_view dosPath, size_t maxLineBytes, size_t bufferBytes = kBufferBytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  // True when no line is left: a line end at the very end of the file starts no other line.
  bool AtEnd();
  // The next line without its end, at most maxLineBytes of it; false when none is left.
  bool ReadLine(std::string& line);
  // The number of the line last read, from 1.
  size_t LineNumber() const { return lineNumber_; }
  // True when the line last read was longer than the limit and has been cut.
  bool LineCut() const { return lineCut_; }

 private:
  static constexpr size_t kUnknown = SIZE_MAX;
  bool Fill();
  size_t Next(char end, size_t& found);

  int descriptor_ = -1;
  size_t maxLineBytes_;
  std::array<char, kBufferBytes> buffer_;
  size_t bufferBytes_;
  size_t begin_ = 0;
  size_t end_ = 0;
  size_t nextCarriageReturn_ = kUnknown;
  size_t nextLineFeed_ = kUnknown;
  bool skipLineFeed_ = false;  // the last line ended in CR: an LF straight after belongs to it
  size_t lineNumber_ = 0;
  bool lineCut_ = false;
};

// The first maxLines lines of a file, each cut at maxLineBytes, and whether any was cut; nothing
// when the file cannot be opened.
struct BoundedLines {
  std::vector<std::string> lines;
  bool cut = false;
};
std::optional<BoundedLines> ReadFirstLines(std::string_view dosPath, size_t maxLines,
                                           size_t maxLineBytes);

}  // namespace platform
