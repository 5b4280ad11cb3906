#include "dropfile/name_case.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Each run of letters A-Z/a-z starts with a capital and goes on in lower case; anything else,
// codes above 127 included, ends the run.
void CapitaliseWords(std::string& name) {
  bool insideWord = false;
  for (char& c : name) {
    if (!IsUpper(c) && !IsLower(c)) {
      insideWord = false;
    } else if (insideWord) {
      c = ToLower(c);
    } else {
      c = ToUpper(c);
      insideWord = true;
    }
  }
}

// A trailing II, III or IV goes back into capitals, but only after a first and a last name.
void CapitaliseGenerationSuffix(std::string& name) {
  constexpr std::string_view kSuffixes[] = {" Ii", " Iii", " Iv"};
  bool hasSuffix = std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                               [&](std::string_view suffix) { return name.ends_with(suffix); });
  if (!hasSuffix || std::count(name.begin(), name.end(), ' ') < 2) return;
  for (size_t i = name.size(); i-- > 0 && name[i] != ' ';) name[i] = ToUpper(name[i]);
}

}  // namespace

void NameCase(std::string& name) {
  CapitaliseWords(name);
  CapitaliseGenerationSuffix(name);
}

void BlankControlBytes(std::string& text) {
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
}

void BlankControlBytesInNames(SessionRecord& record) {
  for (std::string* name : {&record.userName, &record.firstName, &record.lastName,
                            &record.aliasName, &record.dropBbsName, &record.dropSysopName,
                            &record.dropSysopFirstName, &record.dropSysopLastName,
                            &record.sysopName, &record.sysopFirstName, &record.sysopLastName}) {
    BlankControlBytes(*name);
  }
}
