// Real ICMP echo, to 127.0.0.1 only.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "device/device_address.h"
#include "device/probe_device.h"
#include "device_fixture.h"
#include "platform/echo_probe.h"

namespace velmora::test {
namespace {

// Tests the Linux echo prober against the loopback address using real ICMP sockets. It covers
// parallel echoes from one prober, a stop requested before the call, the notice given when no ICMP
// socket may be opened, and ProbeDevice end to end. Most tests first check whether this process
// may open an ICMP socket and skip themselves if not, because the outcome then depends on the
// host's settings rather than on the code.
const std::uint32_t kLoopback = ParseDeviceAddress("127.0.0.1");

bool IcmpPermitted() {
  // Tries the datagram kind first and then raw. Either one opening is enough for the echo tests,
  // and the socket is closed again at once.
  for (int type : {SOCK_DGRAM, SOCK_RAW}) {
    int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

TEST(EchoProbe, LoopbackAnswersInParallel) {
  if (!IcmpPermitted()) GTEST_SKIP() << "no ICMP socket permitted here";
  auto prober = MakeLinuxEchoProber();
  // The vector is sized before any thread starts, so the references the four lambdas capture stay
  // valid. All four threads call the one prober at the same time.
  std::vector<EchoResult> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&] { r = prober->Echo(kLoopback, "Echo This Message back to me", 1700); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) {
    EXPECT_TRUE(r.answered);
    EXPECT_LT(r.roundTripMs, 1700u);
  }
  // With every echo answered, no unavailability notice is pending.
  EXPECT_EQ(prober->TakeUnavailableNotice(false), "");
}

TEST(EchoProbe, StopEndsTheWait) {
  if (!IcmpPermitted()) GTEST_SKIP() << "no ICMP socket permitted here";
  std::stop_source stop;
  // The stop is requested before Echo starts, so it must come back unanswered without waiting out
  // the 1700 ms.
  stop.request_stop();
  EXPECT_FALSE(MakeLinuxEchoProber()->Echo(kLoopback, "x", 1700, stop.get_token()).answered);
}

TEST(EchoProbe, WithoutPermissionSaysHowToAllowItOnce) {
  // The check runs in a forked child because dropping to an unprivileged user cannot be undone in
  // this process. The exit code carries the outcome: 0 passed, 1 failed, 2 could not switch ids, 3
  // nothing to check.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to an unprivileged user";
  pid_t child = ::fork();
  if (child == 0) {
    // As nobody, without CAP_NET_RAW; the group range decides the datagram kind.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    if (IcmpPermitted()) ::_exit(3);  // this system lets everyone ping: nothing to check
    auto prober = MakeLinuxEchoProber();
    bool ok = !prober->Echo(kLoopback, "x", 200).answered;
    std::string notice = prober->TakeUnavailableNotice(false);
    ok = ok && notice.find("ping_group_range") != std::string::npos && notice.find("CAP_NET_RAW") != std::string::npos;
    // A second take is empty because the notice is handed out only once.
    ok = ok && prober->TakeUnavailableNotice(false).empty();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "ICMP is open to every user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

class ProbeDeviceTest : public DeviceTest {};

TEST_F(ProbeDeviceTest, PingsTheDeviceAddress) {
  if (!IcmpPermitted()) GTEST_SKIP() << "no ICMP socket permitted here";
  auto prober = MakeLinuxEchoProber();
  app->echo = prober.get();
  app->state.deviceIp.set("127.0.0.1");
  EXPECT_TRUE(ProbeDevice(*app));
}

}  // namespace
}  // namespace velmora::test
