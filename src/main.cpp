#include "game/game_main.h"
#include "platform/descriptor_kind.h"
#include "platform/hangup_signals.h"

int main(int argc, char** argv) {
  platform::FillClosedStandardDescriptors();
  platform::IgnoreKeyboardSignals();
  return GameMain(argc, argv);
}
