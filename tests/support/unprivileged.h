// A piece of a test that file permissions must stop even when the suite runs as root (as it
// does in CI): root writes into read-only directories, so the piece runs in a child process
// as the unprivileged user "nobody", which first takes over the given paths as a BBS user owns
// its node directory.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs body and gives the text it returns (what the test then checks), or what went wrong in
// the child.
inline std::string AsUnprivilegedUser(const std::vector<std::filesystem::path>& owned,
                                      const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  const passwd* nobody = getpwnam("nobody");
  uid_t uid = nobody ? nobody->pw_uid : 65534;
  gid_t gid = nobody ? nobody->pw_gid : 65534;
  int result[2];
  if (pipe(result) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    close(result[0]);
    std::string text;
    for (const std::filesystem::path& path : owned) {
      if (chown(path.c_str(), uid, gid) != 0) text = "cannot hand over " + path.string();
    }
    if (text.empty() && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      text = "cannot become the unprivileged user";
    }
    if (text.empty()) {
      try {
        text = body();
      } catch (...) {
        text = "an exception left the test's body";
      }
    }
    ssize_t written = write(result[1], text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(result[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return text;
}
