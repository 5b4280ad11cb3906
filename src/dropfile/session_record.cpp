#include "dropfile/session_record.h"

namespace {
SessionRecord record;
}

SessionRecord& Session() { return record; }

void ResetSession() { record = SessionRecord{}; }
