// The bilingual status and error messages, addressed by three-digit code.
#pragma once

#include <string_view>

namespace velmora {

struct ErrorMessage {
  int code;
  std::string_view germanTitle, germanText, englishTitle, englishText;
};

struct StatusMessage {
  int code;
  std::string_view german, english;
};

// German exactly when the language setting is "Deutsch"; English otherwise.
bool IsGerman(std::string_view language);

// nullptr for a code the tables do not have.
const ErrorMessage* FindError(int code);
const StatusMessage* FindStatus(int code);

}  // namespace velmora
