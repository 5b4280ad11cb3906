// The common ground of the door's unit tests: a clean record, a blank local screen, a fake
// clock, a fake caller connection and a fake local keyboard, and a remote caller on an ANSI
// colour terminal with the local display on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dropfile/session_record.h"
#include "platform/console.h"
#include "platform/local_display.h"
#include "platform/serial_port.h"
#include "platform/text_screen.h"
#include "support/fake_clock.h"
#include "support/fake_connection.h"
#include "support/fake_display.h"
#include "support/remote_caller_record.h"

class DoorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen().Reset();
    platform::Screen().SetScrollWindow(1, 23);
    platform::ConsoleReset();
    platform::SetClock(&clock);
    platform::ResetPortKit();
    platform::SetConnection(&caller);
    platform::SetDisplay(&keyboard);
    StartRemoteCallerRecord();
  }
  void TearDown() override {
    platform::SetDisplay(nullptr);
    platform::ResetPortKit();
    platform::SetClock(nullptr);
  }

  // Row of the local screen as text (1-based), trailing blanks removed.
  static std::string LocalRow(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
      text += static_cast<char>(platform::Screen().At(row, column).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  FakeClock clock;
  FakeConnection caller;
  FakeDisplay keyboard;
};
