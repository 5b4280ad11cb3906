#include "platform/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_files.h"

namespace platform {

LineReader::LineReader(std::string_view dosPath, size_t maxLineBytes, size_t bufferBytes)
    : descriptor_(OpenRegularFile(ResolveDosPath(dosPath), O_RDONLY)),
      maxLineBytes_(maxLineBytes),
      bufferBytes_(std::clamp<size_t>(bufferBytes, 1, kBufferBytes)) {}

LineReader::~LineReader() {
  if (descriptor_ >= 0) close(descriptor_);
}

// A read error ends the file, as for ReadWholeFile.
bool LineReader::Fill() {
  begin_ = end_ = 0;
  nextCarriageReturn_ = nextLineFeed_ = kUnknown;
  if (descriptor_ < 0) return false;
  for (;;) {
    ssize_t got = read(descriptor_, buffer_.data(), bufferBytes_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    end_ = static_cast<size_t>(got);
    return true;
  }
}

// Where the next end byte lies at or after begin_ (end_ for none), looked for again only once
// a line has passed the one found, so that a buffer without one of them is scanned once.
size_t LineReader::Next(char end, size_t& found) {
  if (found == kUnknown || found < begin_) {
    const void* at = std::memchr(buffer_.data() + begin_, end, end_ - begin_);
    found = at ? static_cast<size_t>(static_cast<const char*>(at) - buffer_.data()) : end_;
  }
  return found;
}

bool LineReader::AtEnd() {
  if (begin_ == end_ && !Fill()) return true;
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (buffer_[begin_] == '\n' && ++begin_ == end_ && !Fill()) return true;
  }
  return false;
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  lineCut_ = false;
  if (AtEnd()) return false;
  ++lineNumber_;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const size_t stop = std::min(Next('\r', nextCarriageReturn_), Next('\n', nextLineFeed_));
    const size_t length = stop - begin_;
    const size_t room = lineCut_ ? 0 : maxLineBytes_ - line.size();
    if (length > room) lineCut_ = true;
    line.append(start, std::min(length, room));
    begin_ += length;
    if (begin_ < end_) {
      skipLineFeed_ = buffer_[begin_++] == '\r';
      return true;
    }
    if (!Fill()) return true;  // a last line without its end
  }
}

std::optional<BoundedLines> ReadFirstLines(std::string_view dosPath, size_t maxLines,
                                           size_t maxLineBytes) {
  LineReader reader(dosPath, maxLineBytes);
  if (!reader.IsOpen()) return std::nullopt;
  BoundedLines read;
  for (std::string line; read.lines.size() < maxLines && reader.ReadLine(line);) {
    read.cut = read.cut || reader.LineCut();
    read.lines.push_back(line);
  }
  return read;
}

}  // namespace platform
