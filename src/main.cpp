#include "game/game_main.h"
#include "platform/hangup_signals.h"

int main(int argc, char** argv) {
  platform::IgnoreKeyboardSignals();
  return GameMain(argc, argv);
}
