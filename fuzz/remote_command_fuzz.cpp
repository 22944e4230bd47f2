// RemoteCommand against an appliance that answers with arbitrary chunks: the
// input is a completion text and then chunks, each prefixed by its length (0:
// a pass without data). The peer closes after the last chunk, so every run
// ends. Checked: the result, what goes back to the peer, and the capture.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "app/app.h"
#include "device/remote_command.h"
#include "device/telnet_text.h"
#include "fuzz_check.h"
#include "platform/toolkit_model.h"
#include "ui/ids.h"
#include "ui/main_window.h"
#include "ui/output_window.h"

namespace {

// Plays the appliance: Receive hands out the queued chunks in order, and Send only records what
// the program sends back, for the checks after the command.
class ScriptedPeer final : public velmora::TcpConnection {
 public:
  std::deque<std::string> chunks;  // empty string: no data on that pass
  std::string sent;
  bool Send(std::string_view bytes) override {
    sent.append(bytes);
    return true;
  }
  // A chunk may hold up to 1024 bytes, so the check fails if RemoteCommand ever asks for fewer
  // bytes than the chunk holds.
  velmora::ReceiveResult Receive(size_t maxBytes, int, std::stop_token) override {
    if (chunks.empty()) return {velmora::ReceiveResult::Status::Closed, {}};
    std::string chunk = std::move(chunks.front());
    chunks.pop_front();
    FUZZ_CHECK(chunk.size() <= maxBytes);
    // An empty queued chunk stands for a pass on which nothing arrived, not for an end of stream.
    if (chunk.empty()) return {velmora::ReceiveResult::Status::NoData, {}};
    return {velmora::ReceiveResult::Status::Data, std::move(chunk)};
  }
  // The peer never reports itself closed here; the end shows only as the Closed status once the
  // queue is empty.
  bool IsOpen() const override { return true; }
  void Close() override {}
};

class QuietFrontend final : public velmora::ToolkitFrontend {
 public:
  void Pump(int) override {}
  // Every requester is answered at once with {true, {}}, so no run waits for a user.
  velmora::RequesterAnswer ShowRequester(const velmora::RequesterRequest&) override { return {true, {}}; }
};

// The frontend is set on the model before App is built, and the main window exists before any run
// opens the output window.
struct Program {
  Program() {
    model.SetFrontend(&frontend);
    velmora::LinuxOsOptions o;
    o.headless = true;
    o.programDir = std::filesystem::temp_directory_path();
    os = velmora::MakeLinuxOsServices(o);
    // App needs a secret store to be built, so it gets one whose key file lies in the temporary
    // directory.
    secrets = std::make_unique<velmora::SecretStore>(std::filesystem::temp_directory_path() / "velmora-fuzz-unused.key");
    app = std::make_unique<velmora::App>(model, *os, *secrets);
    app->state.language.set("English");
    velmora::CreateMainWindow(*app);
  }
  velmora::ToolkitModel model;
  QuietFrontend frontend;
  std::unique_ptr<velmora::OsServices> os;
  std::unique_ptr<velmora::SecretStore> secrets;
  std::unique_ptr<velmora::App> app;
};

// True only for whole three-byte groups that start with 0xFF and have 0xFC or 0xFE as their second
// byte; an empty string passes.
bool OnlyRefusals(std::string_view bytes) {
  if (bytes.size() % 3 != 0) return false;
  for (size_t i = 0; i < bytes.size(); i += 3)
    if (bytes[i] != '\xFF' || (bytes[i + 1] != '\xFC' && bytes[i + 1] != '\xFE')) return false;
  return true;
}

// Checks only the length pattern of UTF-8 sequences: the lead byte sets the length, and each
// following byte must be a continuation byte (10xxxxxx).
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // For example, 0xC3 >> 5 is 6, which gives a two-byte sequence; a lone continuation byte such
    // as 0x80 matches no pattern, gives 0 and fails.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the model, OS services and main window are built once and shared by all runs; each
  // run detaches its peer at the end.
  static Program program;
  velmora::App& app = *program.app;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto byte = [&]() -> size_t {
    if (in.empty()) return 0;
    const auto b = static_cast<unsigned char>(in[0]);
    in.remove_prefix(1);
    return b;
  };
  // Completion texts are 0 to 15 bytes long; an empty one can never be found, so the run must end
  // with NoConnection.
  const size_t completionLength = byte() % 16;
  const std::string completion(in.substr(0, std::min(completionLength, in.size())));
  in.remove_prefix(completion.size());

  auto peer = std::make_shared<ScriptedPeer>();
  bool completes = false;
  // At most 64 chunks are queued; any input left after that is ignored.
  while (!in.empty() && peer->chunks.size() < 64) {
    // Two input bytes make the length, which is cut to 0..1024 by the modulo; a length of 0 queues
    // the empty no-data pass.
    const size_t length = (byte() << 8 | byte()) % 1025;
    std::string chunk(in.substr(0, std::min(length, in.size())));
    in.remove_prefix(chunk.size());
    // The expected result comes from the chunks alone: the command should complete as soon as the
    // readable text of a single chunk holds the completion text.
    if (!completes && !chunk.empty() && !completion.empty() &&
        velmora::ReadTelnetChunk(chunk).text.find(completion) != std::string::npos)
      completes = true;
    peer->chunks.push_back(std::move(chunk));
  }

  // The scripted peer becomes the session's connection, and the output window is opened so that
  // the captured output lands in kOutputText.
  app.state.session.SetConnection(peer);
  velmora::OpenOutputWindow(app);
  velmora::CommandOptions options;
  options.completionText = completion;
  options.captureOutput = true;
  const auto result = velmora::RemoteCommand(app, "more /proc/interrupts\n", options);

  // When no chunk holds the completion text, the queue runs dry, Receive reports Closed and the
  // result must be NoConnection.
  FUZZ_CHECK(result == (completes ? velmora::CommandResult::Completed : velmora::CommandResult::NoConnection));
  FUZZ_CHECK(peer->sent.starts_with("more /proc/interrupts\n"));
  // "more /proc/interrupts\n" is 22 bytes long, so everything the program sends after the command
  // must be option refusals.
  FUZZ_CHECK(OnlyRefusals(std::string_view(peer->sent).substr(22)));
  const std::string captured = program.model.Text(velmora::ids::kOutputText);
  FUZZ_CHECK(ValidUtf8(captured));
  FUZZ_CHECK(captured.find('\0') == std::string::npos);
  // A lost connection is dropped; a completed command keeps it.
  FUZZ_CHECK((app.state.session.Connection() != nullptr) == completes);
  // The connection is cleared so the next run starts without this run's peer.
  app.state.session.SetConnection(nullptr);
  return 0;
}
