// Helpers of the PCBoard tests: records built from tables of field values, whole files, and
// comparisons of bytes that name the offsets that differ.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace pcboard_test {

using Bytes = std::vector<uint8_t>;

// One field of a record: its offset and the bytes it holds.
struct Field {
  size_t offset;
  std::string bytes;
};

// Text left-aligned in a field of size bytes, padded with pad.
inline Field Text(size_t offset, std::string text, size_t size, char pad = ' ') {
  text.resize(size, pad);
  return {offset, text};
}
inline Field Int16(size_t offset, int value) {
  return {offset, {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}};
}
inline Field Int32(size_t offset, int64_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return {offset, bytes};
}
inline Field Byte(size_t offset, int value) { return {offset, std::string(1, char(value))}; }

// A record of size bytes: a pattern that no field of the formats holds (so a byte that moves
// shows), then the fields.
inline Bytes Record(size_t size, uint8_t seed, const std::vector<Field>& fields) {
  Bytes record(size);
  for (size_t i = 0; i < size; ++i) record[i] = static_cast<uint8_t>(0x80 + (seed + i * 7) % 96);
  for (const Field& field : fields) {
    std::copy(field.bytes.begin(), field.bytes.end(), record.begin() + field.offset);
  }
  return record;
}

inline Bytes WithFields(Bytes bytes, size_t base, const std::vector<Field>& fields) {
  for (const Field& field : fields) {
    std::copy(field.bytes.begin(), field.bytes.end(), bytes.begin() + base + field.offset);
  }
  return bytes;
}

inline Bytes Concatenated(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A line of the caller log: 62 characters and CR LF.
inline std::string LogLine(std::string text) {
  text.resize(62, ' ');
  return text + "\r\n";
}

// The caller's record in the users file of both PCBoard forms (the home phone NUL-padded).
inline const std::vector<Field> kUserRecordFields = {Text(25, "SPRINGFIELD", 24),
                                                     Text(61, "555-1234", 13),
                                                     Text(74, "555-9876", 13, '\0'),
                                                     Text(87, "940314", 6),
                                                     Text(98, "N", 1),
                                                     Text(99, "Z", 1),
                                                     Text(101, "940310", 6),
                                                     Byte(107, 100),
                                                     Int16(108, 42),
                                                     Byte(110, 23),
                                                     Int16(111, 5),
                                                     Int16(113, 17),
                                                     Text(123, "LIKES TRIVIA", 30),
                                                     Int16(183, 15),
                                                     Text(185, "991231", 6)};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every file under the directory with its bytes.
inline std::map<std::string, Bytes> Snapshot(const std::filesystem::path& directory) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
  }
  return files;
}

// The offsets at which two byte strings differ, for a failure message a person can read.
inline std::string Differences(const Bytes& actual, const Bytes& expected) {
  std::string text;
  if (actual.size() != expected.size()) {
    text += "size " + std::to_string(actual.size()) + " instead of " +
            std::to_string(expected.size()) + "; ";
  }
  int shown = 0;
  for (size_t i = 0; i < std::min(actual.size(), expected.size()) && shown < 12; ++i) {
    if (actual[i] == expected[i]) continue;
    text += "offset " + std::to_string(i) + ": " + std::to_string(actual[i]) + " instead of " +
            std::to_string(expected[i]) + "; ";
    ++shown;
  }
  return text;
}

#define EXPECT_BYTES(actual, expected)                              \
  do {                                                              \
    const ::pcboard_test::Bytes& actualBytes = (actual);            \
    const ::pcboard_test::Bytes& expectedBytes = (expected);        \
    EXPECT_TRUE(actualBytes == expectedBytes)                       \
        << ::pcboard_test::Differences(actualBytes, expectedBytes); \
  } while (0)

// PCBOARD.DAT of lineCount lines, with the given lines (1-based) and line ends.
inline Bytes PcboardDat(const std::map<int, std::string>& lines, const std::string& lineEnd,
                        int lineCount = 200) {
  std::string text;
  for (int line = 1; line <= lineCount; ++line) {
    auto found = lines.find(line);
    text += (found != lines.end() ? found->second : "setting " + std::to_string(line)) + lineEnd;
  }
  return AsBytes(text);
}

// A Linux path written as a DOS BBS writes it: a drive letter and backslashes.
inline std::string DosStyle(const std::string& path) {
  std::string dos = "C:" + path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

inline std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace pcboard_test
