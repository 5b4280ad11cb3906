// A fresh working directory for one test, removed afterwards; the test runs inside it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"

class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/tavoli-test-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteBytes(path_ / name, bytes);
  }
  std::string Read(const std::string& name) const { return ReadBytes(path_ / name); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
