/*
 * Drives the toolkit model from a text script, one command per line, and records what it sees in
 * the transcript. Pump reads lines through RunLine until one posts an event to the model, so each
 * pump delivers at most one event. Lines that queue answers, wait, select or dump run inline
 * before that event. Script lines queue requester answers in deques guarded by answersMutex_, and
 * ShowRequester consumes them first in, first out. Any parse error or timed-out wait ends the
 * process through Fail with exit status 1.
 */
#include "platform/headless/script_frontend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/png_image.h"

namespace velmora {
namespace {

constexpr int kLogGadget = 27;
// Time limit for wait-log and wait-text when the line gives none.
constexpr int kDefaultWaitMs = 10000;

// Strips spaces, tabs and carriage returns at both ends; an all-blank string gives an empty one.
std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Accepts only a whole decimal number: "12" parses, while "12x" and "" do not. The ±1000000000
// bound keeps the cast to int in range.
std::optional<int> ParseInt(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000000L || v > 1000000000L) return std::nullopt;
  return static_cast<int>(v);
}

// Splits "WORD rest": the first word and the remaining text.
std::pair<std::string, std::string> SplitWord(const std::string& s) {
  size_t sp = s.find(' ');
  if (sp == std::string::npos) return {s, {}};
  return {s.substr(0, sp), Trim(s.substr(sp + 1))};
}

// "TEXT [MS]": a trailing number is the time limit.
std::pair<std::string, int> TextAndTimeout(const std::string& rest) {
  // Example: "Saved 500" gives ("Saved", 500) and "Saved file" gives ("Saved file", 10000). A text
  // whose last word is a non-negative number, such as "copied 3", is read as "copied" with 3 ms.
  size_t sp = rest.rfind(' ');
  if (sp != std::string::npos) {
    if (auto ms = ParseInt(rest.substr(sp + 1)); ms && *ms >= 0) return {Trim(rest.substr(0, sp)), *ms};
  }
  return {rest, kDefaultWaitMs};
}

const char* KindName(GadgetKind k) {
  switch (k) {
    case GadgetKind::Text: return "text";
    case GadgetKind::Frame: return "frame";
    case GadgetKind::Ipv4Field: return "ipv4";
    case GadgetKind::TextField: return "field";
    case GadgetKind::ImageButton: return "image-button";
    case GadgetKind::ProgressBar: return "progress";
    case GadgetKind::TextArea: return "textarea";
    case GadgetKind::List: return "list";
    case GadgetKind::Button: return "button";
    case GadgetKind::ImageView: return "image";
    case GadgetKind::Link: return "link";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

const char* RequesterName(RequesterKind k) {
  switch (k) {
    case RequesterKind::Message: return "message";
    case RequesterKind::YesNo: return "yesno";
    case RequesterKind::Text: return "text";
    case RequesterKind::OpenFile: return "open";
    case RequesterKind::SaveFile: return "save";
  }
  return "?";
}

// The dotted text an IPv4 field holds after typing: four numbers 0..255.
std::string NormaliseAddress(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string part;
  for (int i = 0; i < 4; ++i) {
    if (!std::getline(in, part, '.')) part.clear();
    long v = std::strtol(part.c_str(), nullptr, 10);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    if (i) out += '.';
    out += std::to_string(v);
  }
  return out;
}

// Walks submenus depth-first and records only items; an item id missing from d.items is reported
// as disabled.
void DumpMenuNodes(Transcript& t, const std::vector<MenuNode>& nodes, const ModelData& d) {
  for (const auto& n : nodes) {
    if (n.type == MenuNode::Type::Submenu) {
      DumpMenuNodes(t, n.children, d);
    } else if (n.type == MenuNode::Type::Item) {
      auto it = d.items.find(n.item);
      bool enabled = it != d.items.end() && it->second.enabled;
      t.Record("menu " + std::to_string(n.item) + " \"" + n.text + "\" " + (enabled ? "enabled" : "disabled"));
    }
  }
}

}  // namespace

ScriptFrontend::ScriptFrontend(ToolkitModel& model, Transcript& transcript, std::istream& script, Event quitEvent)
    : model_(model), transcript_(transcript), script_(script), quitEvent_(quitEvent) {}

void ScriptFrontend::Fail(const std::string& reason) {
  failed_ = true;
  std::fprintf(stderr, "velmora: script line %d: %s\n", lineNumber_, reason.c_str());
  // Flushes every output stream first, because _Exit skips normal shutdown and would leave
  // buffered transcript output unwritten.
  std::fflush(nullptr);
  std::_Exit(1);
}

// The timeout is ignored, so pumping blocks only as long as the lines it runs. Once the script is
// exhausted the quit event is posted once, and later calls return at once.
void ScriptFrontend::Pump(int /*timeoutMs*/) {
  if (ended_) return;
  std::string line;
  while (std::getline(script_, line)) {
    ++lineNumber_;
    // Stops after the first line that posted an event, so the model handles it before the next
    // line runs.
    if (RunLine(line)) return;
  }
  ended_ = true;
  model_.PostEvent(quitEvent_);
}

bool ScriptFrontend::RunLine(const std::string& raw) {
  std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return false;
  auto [verb, rest] = SplitWord(line);

  // Fail never returns, so the dereference runs only on a parsed value.
  auto number = [&](const std::string& s) {
    auto n = ParseInt(s);
    if (!n) Fail("not a number: " + s);
    return *n;
  };

  if (verb == "menu") {
    int item = number(rest);
    constexpr int kAltP = 999;  // a keyboard shortcut with no menu item, always delivered
    // Absent or disabled menu items are recorded as ignored. Returning false lets Pump go on to
    // the next line instead of waiting on an event.
    if (item != kAltP && (!model_.HasMenuItem(item) || !model_.IsMenuItemEnabled(item))) {
      transcript_.Record("ignored: menu " + std::to_string(item));
      return false;
    }
    model_.PostEvent({EventKind::Menu, item});
    return true;
  }
  // click takes the whole rest as the gadget number; type takes the first word as the gadget and
  // everything after it as the text.
  if (verb == "click" || verb == "type") {
    auto [first, text] = SplitWord(rest);
    int gadget = number(verb == "click" ? rest : first);
    if (!model_.HasGadget(gadget) || !model_.IsEnabled(gadget)) {
      transcript_.Record("ignored: " + verb + " " + std::to_string(gadget));
      return false;
    }
    if (verb == "type") {
      bool ipv4 = false;
      model_.Read([&](const ModelData& d) { ipv4 = d.gadgets.at(gadget).spec.kind == GadgetKind::Ipv4Field; });
      // The text is set before the gadget event is posted so the handler sees it; IPv4 fields get
      // the normalised dotted form.
      model_.SetText(gadget, ipv4 ? NormaliseAddress(text) : text);
    }
    model_.PostEvent({EventKind::Gadget, gadget});
    return true;
  }
  if (verb == "select") {
    auto [g, row] = SplitWord(rest);
    // Changes the selection without posting an event, so Pump continues with the next line.
    model_.SelectListRow(number(g), number(row));
    return false;
  }
  if (verb == "close") {
    model_.PostEvent({EventKind::Close, number(rest)});
    return true;
  }
  if (verb == "answer") {
    // Shared with ShowRequester, which takes the same lock. Answers must be queued before the
    // requester that consumes them appears.
    std::lock_guard lock(answersMutex_);
    if (rest == "ok")
      ++oks_;
    else if (rest == "yes")
      yesNo_.push_back(true);
    else if (rest == "no")
      yesNo_.push_back(false);
    else
      Fail("answer takes yes, no or ok");
    return false;
  }
  if (verb == "answer-text" || verb == "answer-file") {
    std::lock_guard lock(answersMutex_);
    inputs_.push_back(rest);
    return false;
  }
  if (verb == "answer-cancel") {
    std::lock_guard lock(answersMutex_);
    inputs_.push_back(std::nullopt);
    return false;
  }
  if (verb == "wait") {
    // Negative durations are clamped to zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, number(rest))));
    return false;
  }
  if (verb == "wait-log") {
    auto [text, ms] = TextAndTimeout(rest);
    if (!WaitForText(kLogGadget, text, ms)) Fail("timed out waiting for the log to contain \"" + text + "\"");
    return false;
  }
  if (verb == "wait-text") {
    auto [g, more] = SplitWord(rest);
    auto [text, ms] = TextAndTimeout(more);
    int gadget = number(g);
    if (!WaitForText(gadget, text, ms))
      Fail("timed out waiting for gadget " + std::to_string(gadget) + " to contain \"" + text + "\"");
    return false;
  }
  if (verb == "dump") {
    auto [what, arg] = SplitWord(rest);
    if (what == "log") {
      DumpText(kLogGadget);
    } else if (what == "text") {
      DumpText(number(arg));
    } else if (what == "list") {
      int gadget = number(arg);
      // Each row becomes one record with its cells separated by tabs, e.g. "list 5: a\tb".
      for (int r = 0, n = model_.ListCount(gadget); r < n; ++r) {
        std::string rec = "list " + std::to_string(gadget) + ":";
        auto cells = model_.ListRow(gadget, r);
        for (size_t c = 0; c < cells.size(); ++c) rec += (c ? "\t" : " ") + cells[c];
        transcript_.Record(rec);
      }
    } else if (what == "menu") {
      DumpMenu();
    } else if (what == "window") {
      DumpWindow(number(arg));
    } else if (what == "image") {
      auto [id, file] = SplitWord(arg);
      DumpImage(number(id), file);
    } else {
      Fail("unknown dump: " + what);
    }
    return false;
  }
  if (verb == "quit") {
    // Same effect as reaching the end of the script: later Pump calls do nothing.
    ended_ = true;
    model_.PostEvent(quitEvent_);
    return true;
  }
  Fail("unknown verb: " + verb);
  return false;
}

bool ScriptFrontend::WaitForText(int gadget, const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t searched = 0;  // the text only grows while we wait: search the new part
  for (;;) {
    std::string current = model_.Text(gadget);
    // A shorter text means it was replaced, so the whole text is searched again.
    if (current.size() < searched) searched = 0;
    // Backs up by the search length so a match straddling the old end is still found: with
    // searched at 10 and text "done", the search restarts at 6.
    size_t from = searched > text.size() ? searched - text.size() : 0;
    if (current.find(text, from) != std::string::npos) return true;
    searched = current.size();
    // A zero timeout still checks once before giving up.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ScriptFrontend::DumpText(int gadget) {
  std::string text = model_.Text(gadget);
  std::string prefix = "text " + std::to_string(gadget) + ": ";
  size_t start = 0;
  // Records one line per CR, LF or CRLF-terminated line: "a\r\nb\n" gives "a" and "b", while
  // "a\n\nb" gives "a", "" and "b". A trailing terminator adds no empty record, and empty text
  // records the prefix alone.
  for (;;) {
    size_t end = text.find_first_of("\r\n", start);
    transcript_.Record(prefix + text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    if (start >= text.size()) break;
  }
}

void ScriptFrontend::DumpMenu() {
  // attachedMenu 1 selects menus[0]; any other value selects menus[1].
  model_.Read([&](const ModelData& d) { DumpMenuNodes(transcript_, d.menus[d.attachedMenu == 1 ? 0 : 1], d); });
}

void ScriptFrontend::DumpWindow(int window) {
  model_.Read([&](const ModelData& d) {
    auto w = d.windows.find(window);
    if (w == d.windows.end()) {
      transcript_.Record("window " + std::to_string(window) + " closed");
      return;
    }
    transcript_.Record("window " + std::to_string(window) + " \"" + w->second.spec.title + "\"");
    for (int id : w->second.gadgets) {
      const GadgetState& g = d.gadgets.at(id);
      // Text areas are listed without their text. Masked gadgets show one '*' per character, and
      // the image id is appended only when nonzero.
      std::string text = g.spec.kind == GadgetKind::TextArea ? std::string() : g.text;
      if (g.spec.flags & kMasked) text = std::string(text.size(), '*');
      transcript_.Record("gadget " + std::to_string(id) + " " + KindName(g.spec.kind) + " \"" + text + "\" " +
                         (g.enabled ? "enabled" : "disabled") + " " + (g.visible ? "visible" : "hidden") +
                         (g.spec.imageId ? " image " + std::to_string(g.spec.imageId) : std::string()));
    }
  });
}

void ScriptFrontend::DumpImage(int image, const std::string& file) {
  // The record is written only after the file was written; a failed write ends the script.
  if (!WritePng(model_.GetImage(image), file)) Fail("cannot write image " + std::to_string(image) + " to " + file);
  transcript_.Record("image " + std::to_string(image) + ": " + file);
}

RequesterAnswer ScriptFrontend::ShowRequester(const RequesterRequest& request) {
  RequesterAnswer answer;
  std::string shown;
  {
    std::lock_guard lock(answersMutex_);
    // The queues are consumed under the lock, and the transcript record is written after it is
    // released.
    switch (request.kind) {
      case RequesterKind::Message:
        // A message is accepted whether or not an ok was queued; a queued ok is simply used up.
        if (oks_ > 0) --oks_;
        answer.accepted = true;
        shown = "ok";
        break;
      case RequesterKind::YesNo:
        // With no queued answer, accepted keeps its default value, which the transcript then
        // reports.
        if (!yesNo_.empty()) {
          answer.accepted = yesNo_.front();
          yesNo_.pop_front();
        }
        shown = answer.accepted ? "yes" : "no";
        break;
      case RequesterKind::Text:
      case RequesterKind::OpenFile:
      case RequesterKind::SaveFile:
        // A queued nullopt and an empty queue both count as cancel; a nonempty queue loses its
        // front entry either way.
        if (!inputs_.empty() && inputs_.front()) {
          answer = {true, *inputs_.front()};
          shown = "\"" + answer.text + "\"";
        } else {
          shown = "cancel";
        }
        if (!inputs_.empty()) inputs_.pop_front();
        break;
    }
  }
  // Message, yes/no and text requesters show their text; file requesters show their preset
  // instead.
  std::string text = request.kind == RequesterKind::Text || request.kind == RequesterKind::Message ||
                             request.kind == RequesterKind::YesNo
                         ? request.text
                         : request.preset;
  transcript_.Record(std::string("requester: ") + RequesterName(request.kind) + " \"" + request.title + "\" \"" +
                     text + "\" -> " + shown);
  return answer;
}

}  // namespace velmora
