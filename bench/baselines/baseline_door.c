/* The least a door can do, for bench/run to measure the door against: on the caller's terminal
 * (standard input and output, made raw) it asks for the cursor position, shows a title prompt
 * and an opening prompt that each wait for ENTER, then a menu prompt, and from then on answers
 * every key. All its waiting is poll() with a 100 ms time-out.
 *
 * Usage: baseline_door chat       each key is echoed at the next column, as a chat echoes it
 *        baseline_door REPLY      each key is answered with the text REPLY
 * It ends when the caller hangs up. */
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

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

static void SendText(const char* text) { Send(text, strlen(text)); }

/* Waits in 100 ms turns until a key arrives; the caller's hang-up ends the program. */
static ssize_t ReadKeys(char* keys, size_t size) {
  for (;;) {
    struct pollfd caller = {STDIN_FILENO, POLLIN, 0};
    if (poll(&caller, 1, 100) <= 0) continue;
    ssize_t count = read(STDIN_FILENO, keys, size);
    if (count > 0) return count;
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    _exit(0);
  }
}

static void WaitForKey(char wanted) {
  char keys[256];
  for (;;) {
    ssize_t count = ReadKeys(keys, sizeof keys);
    if (memchr(keys, wanted, (size_t)count) != NULL) return;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: baseline_door chat | baseline_door REPLY\n");
    return 2;
  }
  int chat = strcmp(argv[1], "chat") == 0;
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }

  SendText("\x1b[6n");
  WaitForKey('R');
  SendText("\x1b[2J\x1b[2;1fBaseline door\r\n\x1b[23;26f Press (ENTER) to Continue ");
  WaitForKey('\r');
  SendText("\x1b[2J\x1b[1;1fThe opening screen\r\n\x1b[23;26f Press (ENTER) to Continue ");
  WaitForKey('\r');
  SendText("\x1b[2J\x1b[19;3fChoose 1, 2, 3, H, or Q to Quit: ");

  int row = 3;
  int column = 1;
  char keys[256];
  char reply[64];
  for (;;) {
    ssize_t count = ReadKeys(keys, sizeof keys);
    for (ssize_t i = 0; i < count; ++i) {
      if (!chat) {
        SendText(argv[1]);
      } else if (keys[i] == '\r') {
        ++row;
        column = 1;
        snprintf(reply, sizeof reply, "\r\n\x1b[%d;1f\x1b[1;36;40m\x1b[0m", row);
        SendText(reply);
      } else {
        snprintf(reply, sizeof reply, "\x1b[%d;%df\x1b[1;32;40m%c\x1b[0m", row, column++, keys[i]);
        SendText(reply);
      }
    }
  }
}
