/*
 * Searches the PC's local /24 networks with one worker per candidate address. Each worker pings
 * its address, looks up a name within a bound and adds a row to the search list under searchMutex.
 * The name source is built once and shared by all probes. It is either an injected lookup, or
 * hosts-file names for loopback addresses and the resolver for the rest. StartDeviceSearch opens
 * the window, starts the probes inside EnterBusy and LeaveBusy, and returns while they still run.
 */
#include "diagnostics/device_search.h"

#include <arpa/inet.h>

#include <cstdio>

#include "app/app.h"
#include "device/remote_command.h"
#include "diagnostics/bounded_name_lookup.h"
#include "platform/reverse_lookup.h"
#include "ui/ids.h"

namespace velmora {
namespace {

void OpenSearchWindow(App& app) {
  auto& ui = app.ui;
  // An open search window is closed first, so each search starts with an empty list.
  if (ui.IsWindowOpen(ids::kSearchWindow)) ui.CloseWindow(ids::kSearchWindow);
  ui.OpenWindow({ids::kSearchWindow, 635, 5, 540, 500, app.Tr("Auswahl ", "Select ")});
  ui.AddGadget(ids::kSearchWindow,
               {.id = ids::kSearchList, .kind = GadgetKind::List, .x = 10, .y = 10, .w = 520,
                .h = app.state.German() ? 430 : 440, .flags = kGridLines,
                .columns = {{app.Tr("IP Adresse", "IP Address"), 100}, {app.Tr("Gerätename", "Device name"), 399}}});
  ui.AddGadget(ids::kSearchWindow, {.id = ids::kSearchTakeOver, .kind = GadgetKind::Button, .x = 220, .y = 450,
                                    .w = 100, .h = 40, .text = app.Tr("Mein Hifidelio", "My Hifidelio")});
}

// Names of one search: an injected lookup, or loopback names from the hosts
// file read once at the start and the resolver for the rest.
struct Names {
  NameLookup injected;
  std::shared_ptr<const HostsFile> hosts;
};

// The hosts pointer is only used for loopback without an injected lookup. In that case
// StartDeviceSearch has read it, because there were candidates.
std::optional<std::string> NameOf(const Names& names, std::uint32_t address, std::chrono::milliseconds bound,
                                  std::stop_token stop) {
  if (names.injected) return LookupNameWithin(names.injected, address, bound, stop);
  if (IsLoopback(address)) return names.hosts->NameOf(address);
  return LookupNameWithin(ResolverName, address, bound, stop);
}

void Probe(App& app, std::uint32_t address, const DeviceSearchOptions& options, const Names& names,
           std::stop_token stop) {
  if (!app.echo) return;
  if (!app.echo->Echo(address, kSearchPayload, options.echoTimeoutMs, stop).answered) {
    // Without permission for ICMP nothing answers; one probe says how to allow it.
    if (auto notice = app.echo->TakeUnavailableNotice(app.state.German()); !notice.empty()) app.log.Append(notice);
    return;
  }
  auto name = NameOf(names, address, options.nameBound, stop);
  // A stopped probe adds no row, even when its name came back.
  if (stop.stop_requested()) return;
  std::lock_guard lock(app.state.searchMutex);
  // Without the window the row is dropped; a newer search's list takes it.
  app.ui.AddListRow(ids::kSearchList, {DottedAddress(address), name ? *name : kNoName});
}

}  // namespace

std::vector<std::uint32_t> SearchCandidates(const std::vector<std::string>& localAddresses) {
  std::vector<std::uint32_t> out;
  for (const auto& text : localAddresses) {
    in_addr local{};
    if (::inet_pton(AF_INET, text.c_str(), &local) != 1) continue;
    const std::uint32_t network = local.s_addr & 0x00ffffffu;
    for (std::uint32_t host = 1; host <= 255; ++host) out.push_back(network | host << 24);
  }
  return out;
}

std::string DottedAddress(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xff, address >> 8 & 0xff, address >> 16 & 0xff,
                address >> 24);
  return text;
}

void StartDeviceSearch(App& app, DeviceSearchOptions options) {
  OpenSearchWindow(app);
  EnterBusy(app);
  app.ShowStatus(43);
  const auto candidates = SearchCandidates(app.os.LocalAddresses());
  // The hosts file is read only when there is no injected lookup and at least one candidate.
  auto names = std::make_shared<const Names>(
      Names{options.lookupName, options.lookupName || candidates.empty() ? nullptr : HostsFile::Read()});
  {
    auto& s = app.state;
    std::lock_guard lock(s.looseWorkersMutex);
    // Finished workers of earlier searches are removed before the new ones are added, so they do
    // not pile up.
    std::erase_if(s.looseWorkers, [](const Worker& w) { return !w.Running(); });
    for (std::uint32_t address : candidates) {
      try {
        s.looseWorkers.push_back(Worker::Start(
            [&app, address, options, names](std::stop_token stop) { Probe(app, address, options, *names, stop); }));
      } catch (const std::system_error&) {
        // A probe that cannot be started is skipped; the others run.
      }
    }
  }
  LeaveBusy(app);
}

}  // namespace velmora
