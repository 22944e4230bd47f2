/*
 * Builds an in-process program for device tests: a headless toolkit model whose frontend records
 * each requester as title|text and answers it OK, Linux OS services over the temporary folder, a
 * secret store at a file in that folder, real TCP and a fake echo prober. The constructor sets
 * English, creates the main window and refreshes the menus, so each test starts logged out;
 * PointAt then aims the session at a local port before connecting, and the log helpers split and
 * match the log text.
 */
#include "device_fixture.h"

#include "app/message_catalog.h"
#include "platform/os_services.h"
#include "ui/ids.h"
#include "ui/main_window.h"

namespace velmora::test {

RequesterAnswer RecordingFrontend::ShowRequester(const RequesterRequest& r) {
  std::lock_guard lock(mutex_);
  shown_.push_back(r.title + "|" + r.text);
  return {true, {}};
}

std::vector<std::string> RecordingFrontend::Requesters() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

DeviceTest::DeviceTest() {
  model.SetFrontend(&frontend);
  LinuxOsOptions o;
  o.headless = true;
  o.programDir = dir.path();
  o.localAddresses = std::vector<std::string>{"127.0.0.1"};
  os = MakeLinuxOsServices(o);
  secrets = std::make_unique<SecretStore>(dir / "key");
  tcp = MakePosixTcpConnector();
  app = std::make_unique<App>(model, *os, *secrets);
  app->tcp = tcp.get();
  app->echo = &echo;
  app->state.language.set("English");
  CreateMainWindow(*app);
  RefreshMenuState(*app);
}

void DeviceTest::PointAt(std::uint16_t port, const std::string& user, const std::string& password) {
  app->config.telnetPort = port;
  app->state.deviceIp.set("127.0.0.1");
  app->state.userName.set(user);
  app->state.password.set(password);
}

std::vector<std::string> DeviceTest::LogLines() const {
  std::vector<std::string> lines;
  std::string text = app->log.Text();
  size_t start = 0;
  // Splits on LF only: empty text gives no lines, and a trailing LF gives a last empty line.
  while (start <= text.size() && !text.empty()) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::vector<std::string> DeviceTest::Statuses(std::initializer_list<int> codes) {
  std::vector<std::string> out;
  for (int c : codes) out.emplace_back(FindStatus(c)->english);
  return out;
}

bool DeviceTest::LogHasInOrder(const std::vector<std::string>& expected) const {
  auto lines = LogLines();
  size_t at = 0;
  for (const auto& line : lines)
    if (at < expected.size() && line == expected[at]) ++at;
  return at == expected.size();
}

}  // namespace velmora::test
