// The session log TAVOLI.LOG, beside the score file: one line per event, appended by every node
// with a single write, so that lines of nodes running at once never mix. A line is
//   YYYY-MM-DD HH:MM:SS node N EVENT: TEXT
// with EVENT one of start, terminal, warning, end and error, and N "-" before the node is known.
// A line that cannot be written to its file (TAVOLI.LOG or VELKOR.ERR) goes to the system log.
// Every line of either log is one line of at most kMostLogLineBytes, whatever text it carries.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

constexpr size_t kMostLogLineBytes = 1024;

// line as a log takes it: control characters (line ends included) become blanks, and a line
// longer than kMostLogLineBytes is cut so that it ends in a mark with its whole length.
std::string BoundedLogLine(std::string_view line);

// The session log's line for an event, without its line end.
std::string SessionLogLine(const platform::LocalTime& time, int node, std::string_view event,
                           std::string_view text);

// Appends line, bounded, and lineEnd to the log file; when that fails, the line goes to the
// system log with the door's name, the node, the file it was meant for and the reason (or, when
// no system log takes it, to standard error unless that is the caller's connection).
void AppendToLog(std::string_view fileName, std::string_view line, std::string_view lineEnd);

void LogEvent(std::string_view event, std::string_view text);
// A failure the local screen shows: logged, and written to standard error unless that is the
// caller's connection or the door's own terminal.
void LogFailure(std::string_view message);

// What a run-time fault was about, for the log line of the fault that follows (for example
// "the configuration file TAVOLI.CFG is empty"); without it the line names the last file the
// door looked for.
void NoteFaultDetail(std::string_view detail);
// What a fault in a file the sysop writes was about, where in the file ("QUEST1.DAT ends inside
// question 2, ..."): the fault's log line names it as NoteFaultDetail does, and the error log
// VELKOR.ERR gives it a line of its own after the fault's. TakeFaultPlace gives it, once.
void NoteFaultPlace(std::string_view place);
std::string TakeFaultPlace();
// The words of the fault's log line: number, text, place and what it was about (the detail
// noted is used up).
std::string FaultDescription(int errorNumber, std::string_view errorText, int checkpoint);

// How the session ends (quit, time limit, keyboard time-out, hang-up, sysop, fault, ...): the
// first reason noted stands, as what follows it is the end it led to.
void NoteSessionEnd(std::string_view how);
// The start line: the caller, the drop file and the connection.
void LogSessionStart();
// The terminal line: what the caller's terminal answered.
void LogTerminal();
// The end line: how, the minutes spent in the door and the exit code.
void LogSessionEnd(int exitCode);
