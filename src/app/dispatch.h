// Start-up, the event loop with its dispatch tables, and the exit.
#pragma once

#include <string_view>

#include "platform/toolkit.h"

namespace velmora {

struct App;

// The start-up sequence. False when the settings file could be neither read
// nor created: the program then ends without entering the loop.
bool StartUp(App& app);
// Runs until ExitProgram has been chosen.
void RunEventLoop(App& app);
// Dispatches one event through the Menu, Gadget and Close tables.
void Dispatch(App& app, const Event& event);
// Closes the connection, offers to save changed settings, requests the end.
void ExitProgram(App& app);
// Ends the workers; the process then ends with exit code 0.
void ShutDown(App& app);

void TrackSettingsFields(App& app);
void ToggleLanguage(App& app);
void OpenShareFolder(App& app, std::string_view folder);
void TakeOverSelectedDevice(App& app);
// Runs an action on a worker whose handle nobody keeps (ended at shut-down).
void StartLooseWorker(App& app, void (*action)(App&));

}  // namespace velmora
