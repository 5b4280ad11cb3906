/* The least a door can do to show a screen file page by page, for bench/run to measure the
 * door against: on the caller's terminal (standard input and output, made raw) it shows a
 * prompt that waits for ENTER, then reads the file and sends it 21 lines at a time, each page
 * in one write with the clearing before it and the paging prompt after it, and waits for ENTER
 * after each page as the door does; at the end of the file it shows the continue prompt again.
 * Each wait is one poll() and one read().
 *
 * Usage: baseline_pager FILE
 * It ends when the caller hangs up. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

enum { kPageLines = 21 };

static const char kClear[] = "\x1b[2J\x1b[1;1f";
static const char kPagePrompt[] =
    "\x1b[23;1f\x1b[1;31;40m Press (ENTER) to Continue or (E) to Exit \x1b[0m";
static const char kContinuePrompt[] = "\x1b[23;26f Press (ENTER) to Continue ";

static void Send(const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      _exit(0);
    }
    data += written;
    length -= (size_t)written;
  }
}

static void WaitForEnter(void) {
  char keys[256];
  for (;;) {
    struct pollfd caller = {STDIN_FILENO, POLLIN, 0};
    if (poll(&caller, 1, -1) <= 0) continue;
    ssize_t count = read(STDIN_FILENO, keys, sizeof keys);
    if (count > 0 && memchr(keys, '\r', (size_t)count) != NULL) return;
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) _exit(0);
  }
}

static char* ReadFile(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return NULL;
  char* data = malloc((size_t)status.st_size + 1);
  size_t got = 0;
  while (data != NULL && got < (size_t)status.st_size) {
    ssize_t count = read(fd, data + got, (size_t)status.st_size - got);
    if (count <= 0) break;
    got += (size_t)count;
  }
  close(fd);
  *size = got;
  return data;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: baseline_pager FILE\n");
    return 2;
  }
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  Send(kContinuePrompt, strlen(kContinuePrompt));
  WaitForEnter();

  size_t size = 0;
  char* data = ReadFile(argv[1], &size);
  if (data == NULL) return 1;
  /* A page: the clearing, up to 21 lines as they are in the file, the prompt. */
  char* page = malloc(size + sizeof kClear + sizeof kPagePrompt);
  if (page == NULL) return 1;
  size_t at = 0;
  while (at < size) {
    size_t length = 0;
    memcpy(page, kClear, sizeof kClear - 1);
    length += sizeof kClear - 1;
    int lines = 0;
    size_t start = at;
    while (lines < kPageLines && at < size) {
      const char* end = memchr(data + at, '\n', size - at);
      at = end == NULL ? size : (size_t)(end - data) + 1;
      ++lines;
    }
    memcpy(page + length, data + start, at - start);
    length += at - start;
    if (lines < kPageLines) {
      Send(page, length);
      break;
    }
    memcpy(page + length, kPagePrompt, sizeof kPagePrompt - 1);
    length += sizeof kPagePrompt - 1;
    Send(page, length);
    WaitForEnter();
  }
  Send(kContinuePrompt, strlen(kContinuePrompt));
  WaitForEnter();
  return 0;
}
