#include "dropfile/name_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NameCaseCase {
  std::string given;
  std::string expected;
};

TEST(NameCase, BringsNamesIntoOneForm) {
  const std::vector<NameCaseCase> cases = {
      {"", ""},
      {"JOHN O'BRIEN-SMITH", "John O'Brien-Smith"},
      {"mcdonald", "Mcdonald"},
      {"jOhN sMiTh", "John Smith"},
      {"JEAN-LUC PICARD IV", "Jean-Luc Picard IV"},
      {"john smith iii", "John Smith III"},
      {"JOHN SMITH II", "John Smith II"},
      {"ANNA II", "Anna Ii"},  // one blank only: no suffix
      {"BOB SMITH V", "Bob Smith V"},
      {"BOB SMITH VI", "Bob Smith Vi"},
      {"BOB SMITH IIII", "Bob Smith Iiii"},
      {"JOHN SMITH-III", "John Smith-Iii"},  // the suffix needs a blank before it
      {"JOHN  III", "John  III"},            // two blanks side by side count as two
      {"r2d2", "R2D2"},
      {"DR. WHO", "Dr. Who"},
      {"\x8e"
       "BERG M\x81LLER",
       "\x8e"
       "Berg M\x81Ller"},  // codes above 127 stay and end the word
      {"  leading blanks", "  Leading Blanks"},
      {"NO NAME", "No Name"},
  };
  for (const NameCaseCase& c : cases) {
    std::string name = c.given;
    NameCase(name);
    EXPECT_EQ(name, c.expected) << "given \"" << c.given << "\"";
    EXPECT_EQ(name.size(), c.given.size());
  }
}

}  // namespace
