/*
 * Builds a throwaway demo appliance. The constructor makes a unique temporary folder, lays out an
 * appliance root and a program folder in it, starts the simulator on that root with a fixed
 * password, and writes a settings file that points the program at it. The destructor stops the
 * simulator and deletes the whole folder. Tour returns a script of headless commands to run
 * against the simulator.
 */
#include "demo_mode.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "simulator.h"

namespace velmora {

struct DemoAppliance::Impl {
  std::unique_ptr<sim::Simulator> simulator;
};

DemoAppliance::DemoAppliance() : impl_(std::make_unique<Impl>()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-demo-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the name of the
  // folder it created.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  base_ = pattern;
  const auto root = base_ / "appliance";
  std::filesystem::create_directories(root);
  std::filesystem::create_directories(programDir());
  sim::InitRoot(root);
  sim::SimOptions options;
  options.root = root;
  options.password = "demo";
  impl_->simulator = std::make_unique<sim::Simulator>(options);

  // The demo's own settings: the simulator's address and login. The
  // password is stored protected as soon as the settings are saved.
  std::ofstream ini(programDir() / "Velmora.ini", std::ios::binary);
  // The simulator must already exist here, since the user and password are read from it; lines end
  // in CRLF.
  ini << "[Startwerte]\r\nIP Adresse = 127.0.0.1\r\nUser = " << impl_->simulator->user()
      << "\r\nPasswort = " << impl_->simulator->password() << "\r\nSprache = English\r\n";
}

DemoAppliance::~DemoAppliance() {
  // The simulator is stopped before its root is removed, and errors from the removal are swallowed
  // through ec.
  if (impl_->simulator) impl_->simulator->Stop();
  std::error_code ec;
  std::filesystem::remove_all(base_, ec);
}

std::uint16_t DemoAppliance::telnetPort() const { return impl_->simulator->port(); }

const char* DemoAppliance::Tour() {
  return "# A short tour against the built-in appliance simulator.\n"
         "click 6\n"
         "wait-log Login successful. 15000\n"
         "dump window 0\n"
         "menu 221\n"
         "wait-log The interrupts have been read.\n"
         "dump text 43\n"
         "menu 342\n"
         "wait-log Harddrive informations are called.\n"
         "dump text 43\n"
         "click 6\n"
         "wait-log The telnet connection is cancled.\n"
         "quit\n";
}

}  // namespace velmora
