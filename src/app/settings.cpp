/*
 * Loads and saves the program's settings file according to a mode string. SettingsOperation sets
 * the path, using the program directory or a path the user picks in the "as" modes. It then hands
 * off to LoadSteps or SaveSteps, which move values between the shared state fields and the file.
 * Each step reports a status code before and after. A failure also shows an error box through the
 * message catalogue.
 */
#include "app/settings.h"

#include <fstream>
#include <iterator>

#include "app/app.h"
#include "app/ini_reader.h"
#include "app/text_encoding.h"

namespace velmora {
namespace {

constexpr std::string_view kFileName = "Velmora.ini";
constexpr std::string_view kGroup = "Startwerte";
constexpr std::string_view kPattern = "Settings (*.ini)|*.ini";

struct Values {
  std::string ip, user, password;
};

// A folder of that name is not a settings file, even where the system lets
// it be opened.
bool CanOpenForReading(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

// Writes the five-line file. The password goes out protected only; when it
// cannot be protected the write fails rather than storing it in clear.
bool WriteFile(App& app, const std::string& path, const Values& v) {
  auto protectedPassword = app.secrets.Protect(v.password);
  if (!protectedPassword) return false;
  std::string out;
  auto line = [&](std::string_view text) {
    // Lines go out in Windows-1252 with no byte-order mark, which is how ReadIniGroup reads them
    // back; characters outside that set become '?'.
    out += Utf8ToCp1252(text);
    out += "\r\n";
  };
  line("[" + std::string(kGroup) + "]");
  line("IP Adresse = " + v.ip);
  line("User = " + v.user);
  line("Passwort = " + *protectedPassword);
  // The language line is always "Deutsch", whatever the current setting, so a saved file reads
  // back as German.
  line("Sprache = Deutsch");
  // Write beside the target and rename, so a failed write never leaves a
  // half-written settings file.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.flush();
    if (!f) {
      f.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool SaveSteps(App& app) {
  auto& s = app.state;
  // Empty user or password fields are filled before writing, so the state changes as well as the
  // file.
  if (s.userName.empty()) s.userName.set("root");
  if (s.password.empty()) s.password.set(app.config.defaultPassword);
  if (!WriteFile(app, s.settingsPath.get(), {s.deviceIp.get(), s.userName.get(), s.password.get()})) {
    app.ShowStatus(2);
    app.ShowError(2);
    return false;
  }
  app.ShowStatus(8);
  return true;
}

bool LoadSteps(App& app) {
  auto& s = app.state;
  std::ifstream in(s.settingsPath.get(), std::ios::binary);
  if (!in || !CanOpenForReading(s.settingsPath.get())) {
    app.ShowStatus(11);
    app.ShowError(3);
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  auto keys = ReadIniGroup(bytes, kGroup);
  auto get = [&](const char* key, std::string_view fallback) {
    auto it = keys.find(key);
    return it == keys.end() ? std::string(fallback) : it->second;
  };
  // Keys are looked up in lower case because ReadIniGroup folds them. A missing key falls back to
  // its default, so a file without "IP Adresse" gives 192.168.1.1.
  s.deviceIp.set(get("ip adresse", "192.168.1.1"));
  s.userName.set(get("user", "root"));
  std::string password = get("passwort", app.config.defaultPassword);
  // A protected password that cannot be recovered is logged and replaced by an empty one, so the
  // protected text is never used as the password.
  if (SecretStore::IsProtected(password)) {
    auto plain = app.secrets.Unprotect(password);
    if (!plain) {
      app.log.Append(app.Tr("Das gespeicherte Passwort kann nicht entschlüsselt werden; bitte neu eingeben.",
                            "The stored password cannot be recovered; please enter it again."));
    }
    password = plain.value_or("");
  }
  s.password.set(password);
  s.language.set(get("sprache", "Deutsch"));
  app.ShowStatus(10);
  return true;
}

}  // namespace

bool SettingsOperation(App& app, std::string_view mode) {
  auto& s = app.state;
  // Every mode first resets the path to the program directory, so a path chosen by an earlier
  // "write as" does not carry over into a later plain "write".
  s.settingsPath.set((app.os.ProgramDirectory() / kFileName).string());

  if (mode == "test") {
    app.ShowStatus(4);
    if (CanOpenForReading(s.settingsPath.get())) {
      app.ShowStatus(5);
      return true;
    }
    app.ShowStatus(6);
    return false;
  }
  if (mode == "create") {
    app.ShowStatus(1);
    // Only empty state fields receive defaults, while the file always gets the fixed defaults, so
    // values already in memory survive a create.
    if (s.deviceIp.empty()) s.deviceIp.set("192.168.001.001");
    if (s.userName.empty()) s.userName.set("root");
    if (s.password.empty()) s.password.set(app.config.defaultPassword);
    if (!WriteFile(app, s.settingsPath.get(), {"192.168.001.001", "root", app.config.defaultPassword})) {
      app.ShowStatus(2);
      app.ShowError(2);
      return false;
    }
    app.ShowStatus(3);
    return true;
  }
  if (mode == "write") {
    app.ShowStatus(7);
    return SaveSteps(app);
  }
  if (mode == "read") {
    app.ShowStatus(9);
    return LoadSteps(app);
  }
  if (mode == "write as") {
    app.ShowStatus(7);
    std::string path = app.ui.AskSaveFile(app.Tr("Datei speichern unter", "Save file as"), "Velmora", kPattern);
    // Cancelled: nothing is written (rather than a file called ".ini" in
    // whatever the working folder is).
    if (path.empty()) return false;
    // The check is case-sensitive: "backup" becomes "backup.ini", and "backup.INI" becomes
    // "backup.INI.ini".
    if (!path.ends_with(".ini")) path += ".ini";
    s.settingsPath.set(path);
    return SaveSteps(app);
  }
  if (mode == "read as") {
    app.ShowStatus(9);
    // The returned path is used as it is. If it cannot be opened, LoadSteps reports status 11 and
    // error 3.
    s.settingsPath.set(app.ui.AskOpenFile("", "Velmora", kPattern));
    return LoadSteps(app);
  }
  // Any other mode string, including one that differs only in case such as "Read", shows error 1
  // and status 2.
  app.ShowError(1);
  app.ShowStatus(2);
  return false;
}

}  // namespace velmora
