// A connection for tests of the door, installed with platform::SetConnection: input typed on
// cue or in answer to what the door sends, everything sent captured, and a carrier that drops
// after a given number of bytes or on demand. It has no descriptor, so WaitForInput sleeps on
// the clock (a fake clock makes that free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/connection.h"
#include "platform/send_wait.h"

class FakeConnection : public platform::Connection {
 public:
  // Bytes the caller types; they wait until the door reads or flushes them.
  void Type(std::string_view bytes) { input_.append(bytes); }
  // Types reply each time the door sends trigger, after the first skip times, at most times
  // times (the answer of a terminal to "\x1b[6n", for instance).
  void Answer(std::string trigger, std::string reply, int skip = 0,
              int times = std::numeric_limits<int>::max()) {
    answers_.push_back({std::move(trigger), std::move(reply), skip, times});
  }
  void DropCarrier() { carrierLost_ = true; }
  // The carrier drops once this many bytes in all have been sent; the rest is lost.
  void DropCarrierAfterSending(size_t bytes) { dropAfter_ = bytes; }
  // From now on nothing sent is taken: every send waits in the kit's send wait (on the clock)
  // until it gives the caller up, and the caller is then gone.
  void StopReading() { stopped_ = true; }

  const std::string& Sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  std::string UnreadInput() const { return input_.substr(readPosition_); }
  int closeCount = 0;
  int flushCount = 0;
  std::vector<bool> dtrChanges;  // every PortSetDtr, in order

  void Close() override { ++closeCount; }
  void FlushInput() override {
    ++flushCount;
    input_.clear();
    readPosition_ = 0;
  }
  bool InputReady() override { return !carrierLost_ && readPosition_ < input_.size(); }
  int16_t ReadByte() override {
    if (readPosition_ >= input_.size()) return 0;
    return static_cast<uint8_t>(input_[readPosition_++]);
  }
  bool Send(std::string_view text) override {
    if (carrierLost_) return false;
    if (stopped_ && !text.empty()) {
      platform::SendWait wait;
      while (wait.Wait(-1)) {
      }
      carrierLost_ = true;
      return false;
    }
    size_t room = dropAfter_ > sent_.size() ? dropAfter_ - sent_.size() : 0;
    size_t start = sent_.size();
    sent_.append(text.substr(0, room));
    AnswerTriggers(start);
    if (text.size() > room || sent_.size() == dropAfter_) carrierLost_ = true;
    return text.size() <= room;
  }
  bool CarrierLost() override { return carrierLost_; }
  void SetDtr(bool on) override { dtrChanges.push_back(on); }
  int InputFd() const override { return -1; }
  bool HasBufferedInput() const override { return !carrierLost_ && readPosition_ < input_.size(); }

 private:
  struct Reply {
    std::string trigger;
    std::string reply;
    int skip;
    int times;
  };

  // Answers every trigger that ends in the bytes sent from start on.
  void AnswerTriggers(size_t start) {
    for (Reply& answer : answers_) {
      if (answer.trigger.empty()) continue;
      size_t from = start >= answer.trigger.size() ? start - answer.trigger.size() + 1 : 0;
      for (size_t at = sent_.find(answer.trigger, from); at != std::string::npos;
           at = sent_.find(answer.trigger, at + 1)) {
        if (answer.skip > 0) {
          --answer.skip;
        } else if (answer.times > 0) {
          --answer.times;
          Type(answer.reply);
        }
      }
    }
  }

  std::string input_;
  size_t readPosition_ = 0;
  std::string sent_;
  std::vector<Reply> answers_;
  size_t dropAfter_ = std::numeric_limits<size_t>::max();
  bool carrierLost_ = false;
  bool stopped_ = false;
};
