#include "platform/descriptor_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/scratch_directory.h"

namespace {

TEST(DescribeDescriptor, NamesWhatTheBbsHandedTheDoor) {
  ScratchDirectory dir;
  dir.Write("file", "");
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int file = open("file", O_RDONLY);
  int null = open("/dev/null", O_RDWR);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string terminalName = ptsname(master);
  int terminal = open(terminalName.c_str(), O_RDWR | O_NOCTTY);
  int closed = dup(file);
  close(closed);

  struct Case {
    int fd;
    std::string words;
  };
  const Case cases[] = {
      {sockets[0], "a socket"}, {pipeEnds[0], "a pipe"}, {pipeEnds[1], "a pipe"},
      {file, "a file"},         {null, "a device"},      {terminal, "the terminal " + terminalName},
      {closed, "nothing"},      {-1, "nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DescribeDescriptor(c.fd), c.words) << c.words;
    // A caller can be on a socket, a pipe or a terminal; not on a file, /dev/null or nothing.
    bool line =
        c.fd == sockets[0] || c.fd == pipeEnds[0] || c.fd == pipeEnds[1] || c.fd == terminal;
    EXPECT_EQ(platform::IsConnection(c.fd), line) << c.words;
  }

  for (int fd : {sockets[0], sockets[1], pipeEnds[0], pipeEnds[1], file, null, terminal, master}) {
    close(fd);
  }
}

}  // namespace
