/*
 * Runs the door from its command line to its exit code. GameMain first answers requests that need
 * no session, then opens the sysop's console and hands over to RunGame, which prepares the
 * terminal and repeats the menu without end. The session is left by an exception, which GameMain
 * turns into the exit code before it closes the display and port. The Session() record carries the
 * typed input, the score and the graphics mode between the steps.
 */
#include "game/game_main.h"

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "door/command_line.h"
#include "door/door_start_up.h"
#include "door/exit_codes.h"
#include "door/get_input.h"
#include "door/local_console.h"
#include "door/session_end.h"
#include "door/session_log.h"
#include "door/show_file.h"
#include "door/terminal_detection.h"
#include "dropfile/session_record.h"
#include "game/check_command.h"
#include "game/question_set.h"
#include "game/score_file.h"
#include "game/show_top_ten.h"
#include "platform/dos_text.h"
#include "platform/hangup_signals.h"
#include "platform/input_wait.h"
#include "platform/local_display.h"
#include "platform/run_time_fault.h"
#include "platform/serial_port.h"
#include "screen/print_text.h"
#include "screen/screen_primitives.h"

namespace {

constexpr std::string_view kTitleLine =
    "`T`*`avolian` `T`*`rivia` *}v}{1{*}.}{9{ *}- Compiled 02/07/94}";
constexpr std::string_view kMenuPrompt = "}C}hoose `1`, |2|, @3@, {H{, or ^Q^ to }Q}*}uit}: ";

// Puts back the graphics mode that RequireAnsiAndColour saved, so a switch to colour made for the
// game does not outlast it. That function must therefore have run first.
void ExitToBbs() {
  ClearScreen(0);
  Session().graphicsMode = Session().savedGraphicsMode;
  EndSession("N");
}

// The score is added before the top ten is shown, so that the list is drawn after this caller's
// result has been handed in.
void QuitGame() {
  NoteSessionEnd("quit");
  ShowFile("Q.DAT", 0);
  platform::Pause(1);
  ClearScreen(0);
  AddScore(Session().totalScore);
  ShowTopTen("N");
  ClearScreen(0);
  PrintText("*}Returning you to} " + Session().bbsName + " *}....}",
            {.foreground = 10, .row = 1, .column = 1, .markup = true});
  platform::Pause(1);
  ExitToBbs();
}

void PlaySet(const char* introduction, const char* questions) {
  ShowFile(introduction, 0);
  platform::Pause(1);
  PlayQuestionSet(questions);
}

// Handles one choice and returns; the loop in RunGame brings the menu back, also after a finished
// set or the help screens. An empty answer matches no choice and is treated as invalid.
void MainMenu() {
  ShowFile("MENU.DAT", 0);
  GetInput({.maxLength = 1,
            .timeoutSeconds = 160,
            .autoReturn = true,
            .prompt = kMenuPrompt,
            .promptForeground = 7,
            .promptRow = 19,
            .promptColumn = 3});
  std::string menuChoice = platform::UpperCase(Session().inputText);
  if (menuChoice == "1") {
    PlaySet("1.DAT", "QUEST1.DAT");
  } else if (menuChoice == "2") {
    PlaySet("2.DAT", "QUEST2.DAT");
  } else if (menuChoice == "3") {
    PlaySet("3.DAT", "QUEST3.DAT");
  } else if (menuChoice == "H") {
    ShowFile("H.DAT", 0);
    platform::Pause(1);
    ShowFile("HELP.DAT", 1);
  } else if (menuChoice == "Q") {
    QuitGame();
  } else {
    PrintText("is an Invalid selection!",
              {.foreground = 12, .beep = true, .row = 19, .column = 36, .markup = true});
    platform::Pause(2);
    // Clears from the column where the message began, so the prompt to its left stays on the
    // screen.
    ClearToEndOfLine(19, 36, 0);
  }
}

// The caller must have ANSI, and colour once asked.
void RequireAnsiAndColour() {
  SessionRecord& session = Session();
  if (!HasAnsi(session)) {
    ClearScreen(0);
    PrintText("This Door requires ANSI.SYS compatibility!",
              {.row = 1, .column = 1, .newLine = true, .markup = true});
    PrintText("Returning you to " + session.bbsName,
              {.foreground = 10, .row = 12, .column = 24, .newLine = true, .markup = true});
    platform::Pause(3);
    NoteSessionEnd("no ANSI");
    EndSession("Y");
  }
  // Saved whether or not colour has to be asked for, because ExitToBbs restores it in both cases.
  session.savedGraphicsMode = session.graphicsMode;
  if (!HasColour(session)) {
    PrintText(
        "You will need to be in Color Mode to play this game.",
        {.beep = true, .row = 10, .column = 1, .newLine = true, .centre = true, .markup = true});
    PrintText("Type Y to switch to Color or N to return to BBS [Y/n] > ",
              {.row = 12, .column = 1, .centre = true, .markup = true});
    GetInput({.maxLength = 1,
              .inputForeground = 10,
              .autoReturn = true,
              .promptForeground = 11,
              .echo = true});
    // Just N refuses. Y, Enter or another key switches to colour, as the capital Y in the prompt
    // suggests.
    if (platform::UpperCase(session.inputText) == "N") {
      NoteSessionEnd("colour refused");
      EndSession("Y");
    }
    session.graphicsMode = -1;
  }
}

// The terminal is detected before RequireAnsiAndColour judges it, and the opening screens come
// before that check. The loop has no exit of its own, so the function is left by an exception.
[[noreturn]] void RunGame() {
  DoorStartUp();
  CloseConfigurationFile();
  DetectTerminal();
  LogTerminal();
  ClearScreen(0);
  PrintText(kTitleLine, {.row = 2, .column = 1, .newLine = true, .markup = true});
  PressEnter();
  ClearScreen(0);
  ShowFile("OPEN.DAT", 1);
  ClearScreen(0);
  RequireAnsiAndColour();
  for (;;) MainMenu();
}

}  // namespace

int GameMain(int argc, char** argv) {
  // Both requests return before the hangup handlers and the console are set up, so they run
  // without a session and leave no session end in the log.
  if (std::optional<int> answered = AnswerInformationRequest(argc, argv)) return *answered;
  if (std::optional<int> checked = AnswerCheckRequest(argc, argv)) return *checked;
  SessionRecord& session = Session();
  session.programTitle = "TAVOLIAN TRIVIA";
  session.programShortName = "TAVOLI";
  session.programVersion = " 1.9";
  SetProgramArguments(argc, argv);
  platform::InstallHangupHandlers();

  int exitCode = 0;
  std::string consoleError;
  // This return skips the closing steps at the end of the function, as there is no console to
  // close yet.
  if (!OpenSysopConsole(consoleError)) {
    std::fprintf(stderr, "%s\n", consoleError.c_str());
    return kExitConfigurationError;
  }
  // Two levels are needed because an exception thrown inside a handler is not caught by the
  // handlers beside it: a ProgramExit raised while ReportError runs reaches the outer catch.
  // ProgramExit must not derive from std::exception, or the inner catch would take an ordinary end
  // for a fault. bad_alloc stands before std::exception, its base, to keep its own error number.
  try {
    try {
      RunGame();
    } catch (const RunTimeFault& fault) {
      ReportError(fault.errorNumber, fault.checkpoint);
    } catch (const std::bad_alloc&) {
      ReportError(7, 0);  // Out of Memory
    } catch (const std::exception&) {
      ReportError(5, 0);  // Illegal Function Call: a fault of the door's own
    }
  } catch (const ProgramExit& end) {
    exitCode = end.exitCode;
  }
  // Ordinary ends and reported faults meet here. The end is logged and the last screen refreshed
  // while the display is still open.
  LogSessionEnd(exitCode);
  platform::Display().Refresh();
  platform::CloseLocalDisplay();
  platform::RestorePortModes();
  return exitCode;
}
