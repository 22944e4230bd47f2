// The single process-wide state record. Fields that several threads touch are
// atomic or guarded one by one; there is no lock around the whole record.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "app/shared_text.h"
#include "app/worker.h"
#include "device/device_session.h"

namespace velmora {

enum class SessionState { Off, On };

struct AppState {
  SharedText language;
  SharedText deviceIp;
  SharedText userName;
  SharedText password;
  SharedText settingsPath;
  std::atomic<bool> settingsDirty{false};
  const std::string windowTitle = "Velmora  V3.25";
  std::atomic<SessionState> sessionState{SessionState::Off};
  DeviceSession session;  // telnetConnection .. wlanMac, receiveBuffer
  SharedText osName;
  // The cooperative stop signal of the live log and the music rescue; set
  // when the output window is closed ("stoppen"), cleared by whoever obeys it.
  std::atomic<bool> stopRequest{false};
  Worker networkTestThread;
  Worker transferTestThread;
  Worker workerThread;
  std::mutex searchMutex;
  // Workers of the menu table whose handles no field keeps; ended at shut-down.
  std::mutex looseWorkersMutex;
  std::vector<Worker> looseWorkers;
  std::atomic<int> outputView{0};  // gadget number of the open output text area, 0: none

  bool German() const { return language == "Deutsch"; }
};

}  // namespace velmora
