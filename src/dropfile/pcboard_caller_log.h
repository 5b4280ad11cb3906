// The PCBoard caller log: 64-byte records, each a line of 62 characters and CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dropfile/session_record.h"

constexpr size_t kCallerLogRecordSize = 64;

// The four records of a log-off: the door's title, the minutes used, date, time, node and
// caller, and a line of asterisks.
std::vector<uint8_t> LogOffRecords(const SessionRecord& session);
