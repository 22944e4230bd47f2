/*
 * Builds the report account from build-time defaults, then overrides each key the settings file's
 * Mail group holds; values are trimmed, and a port that does not parse leaves the default. A
 * password stored in clear is protected through SecretStore and written back into the file by
 * patching only that line and swapping the file in by rename. Every buffer that held the file's
 * bytes or the password is zeroed before it is released.
 */
#include "mail/report_mail_settings.h"

#include <sodium.h>
#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "app/ini_reader.h"
#include "build_config.h"

namespace velmora {
namespace {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // An empty or all-blank text gives an empty string.
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ParsePort(std::string_view text, std::uint16_t& port) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number from 1 to 65535; "2525x", "0" and "70000" are rejected and
  // leave port as it was.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Replaces the value of the password line in the mail group and leaves every
// other byte of the file as it was.
std::string WithPasswordValue(std::string_view bytes, std::string_view value) {
  std::string out;
  out.reserve(bytes.size() + value.size());
  bool inGroup = false, replaced = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end;
    std::string_view content = line.substr(0, line.find_first_of("\r\n"));
    const std::string trimmed = Trim(content);
    if (trimmed.starts_with('[')) {
      // Every group header resets inGroup, so only password lines under the Mail group, compared
      // without regard to case, are candidates.
      inGroup = Lower(Trim(trimmed.substr(1, trimmed.find(']') - 1))) == Lower(std::string(kReportMailGroup));
    } else if (inGroup && !replaced && content.find('=') != std::string_view::npos &&
               Lower(Trim(content.substr(0, content.find('=')))) == "password") {
      // Keeps everything up to and including "=", then the new value and the original line end;
      // "Password = abc\r\n" becomes "Password =" followed by the value and "\r\n". Only the first
      // such line is replaced.
      out.append(content.substr(0, content.find('=') + 1)).append(value).append(line.substr(content.size()));
      replaced = true;
      continue;
    }
    out.append(line);
  }
  return out;
}

// Writes beside the file and renames, so a failed write never loses it.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  auto temp = file;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  ::chmod(temp.c_str(), 0600);
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  // If the rename fails, the temporary file is removed and the original file is left as it was.
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

void Wipe(std::string& text) {
  // sodium_memzero clears the bytes in a way the compiler may not optimise away.
  if (!text.empty()) sodium_memzero(text.data(), text.size());
}

}  // namespace

ReportMailSettings DefaultReportMailSettings() {
  return {build::kMailServer, static_cast<std::uint16_t>(build::kMailPort), build::kMailUser, build::kMailPassword,
          build::kMailSender, build::kMailRecipient};
}

ReportMailSettings LoadReportMailSettings(const std::filesystem::path& file, SecretStore& secrets) {
  auto settings = DefaultReportMailSettings();
  std::ifstream in(file, std::ios::binary);
  if (!in) return settings;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  auto keys = ReadIniGroup(bytes, kReportMailGroup);
  const std::pair<const char*, std::string*> texts[] = {
      {"server", &settings.server}, {"user", &settings.user}, {"sender", &settings.sender},
      {"recipient", &settings.recipient}};
  for (const auto& [key, field] : texts)
    if (auto it = keys.find(key); it != keys.end()) *field = Trim(it->second);
  if (auto it = keys.find("port"); it != keys.end()) ParsePort(Trim(it->second), settings.port);

  if (auto it = keys.find("password"); it != keys.end()) {
    std::string stored = Trim(it->second);
    if (SecretStore::IsProtected(stored)) {
      // A protected value that no longer decrypts gives an empty password.
      settings.password = secrets.Unprotect(stored).value_or("");
    } else if (!stored.empty()) {
      settings.password = stored;
      if (auto protectedValue = secrets.Protect(stored)) {
        std::string rewritten = WithPasswordValue(bytes, *protectedValue);
        // A failed rewrite leaves the file unchanged, so the next load finds the clear value and
        // tries again.
        ReplaceFile(file, rewritten);
        Wipe(rewritten);
      }
    }
    // An empty stored value reaches neither branch above, so the build-time default password
    // stays.
    Wipe(stored);
    Wipe(it->second);
  }
  Wipe(bytes);
  return settings;
}

}  // namespace velmora
