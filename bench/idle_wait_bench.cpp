// How the door's one waiting place behaves: the CPU an idle input loop uses (WaitForInput over a
// caller connection with nothing arriving), and how soon after a caller's byte is written the
// wait returns. Usage: idle_wait_bench [idle seconds, default 10] [latency samples, default 500]
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "platform/input_wait.h"
#include "platform/serial_port.h"
#include "platform/stdio_connection.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kTick(100);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void MeasureIdle(double seconds) {
  int turns = 0;
  double cpuBefore = CpuSeconds();
  auto start = Clock::now();
  auto end = start + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    platform::WaitForInput(kTick);
    platform::PortInputReady();  // the loop's turn: look at the caller, find nothing
    ++turns;
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = CpuSeconds() - cpuBefore;
  std::printf("idle: %d turns of a %lld ms tick in %.2f s, CPU %.2f ms (%.4f %% of one core)\n",
              turns, static_cast<long long>(kTick.count()), wall, cpu * 1e3, 100.0 * cpu / wall);
}

void MeasureLatency(int bbs, int samples) {
  std::atomic<bool> consumed{true};
  std::atomic<int64_t> writtenAt{0};
  std::thread caller([&] {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pauseMicroseconds(500, 3000);
    for (int i = 0; i < samples; ++i) {
      while (!consumed.load()) std::this_thread::yield();
      consumed = false;
      std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
      writtenAt = Clock::now().time_since_epoch().count();
      if (write(bbs, "k", 1) != 1) std::abort();
    }
  });
  std::vector<double> latencies;
  while (static_cast<int>(latencies.size()) < samples) {
    platform::WaitForInput(kTick);
    auto returnedAt = Clock::now().time_since_epoch().count();
    if (!platform::PortInputReady()) continue;
    platform::PortReadByte();
    latencies.push_back((returnedAt - writtenAt.load()) / 1e3);
    consumed = true;
  }
  caller.join();
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double fraction) {
    return latencies[static_cast<size_t>(fraction * (samples - 1))];
  };
  std::printf(
      "latency from write to WaitForInput returning, %d bytes: median %.1f us, "
      "99th percentile %.1f us, max %.1f us\n",
      samples, at(0.5), at(0.99), latencies.back());
}

}  // namespace

int main(int argc, char** argv) {
  double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  int samples = argc > 2 ? std::atoi(argv[2]) : 500;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 1;
  platform::StdioConnection connection(pair[0], pair[0]);
  platform::SetConnection(&connection);
  if (idleSeconds > 0) MeasureIdle(idleSeconds);
  MeasureLatency(pair[1], samples);
  platform::SetConnection(nullptr);
  return 0;
}
