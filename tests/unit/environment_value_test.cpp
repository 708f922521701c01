// Environment lookups by name over the entries of the block, in block order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment_value.h"
#include "program_fixture.h"

namespace {

struct LookupCase {
  const char* name;
  std::vector<std::string> entries;  // "name=value", in the order of the block
  const char* lookup;
  const char* value;  // nullptr: not set
};

const LookupCase lookup_cases[] = {
    {"exact name", {"TEMP=/tmp", "COMSPEC=/opt/rec"}, "COMSPEC", "/opt/rec"},
    {"name in another case", {"ComSpec=C:\\cmd.exe"}, "COMSPEC", "C:\\cmd.exe"},
    {"an exact match after one in another case wins", {"Path=a", "PATH=b", "path=c"}, "PATH", "b"},
    {"of several in other cases, the first in the block", {"path=a", "Path=b"}, "PATH", "a"},
    {"a name that only begins or ends like it is another", {"PATHEXT=.COM", "PAT=x", "XPATH=y"}, "PATH", nullptr},
    {"an empty value is set", {"COMSPEC="}, "COMSPEC", ""},
    {"the value keeps its own '='", {"A=B=C"}, "A", "B=C"},
    {"a name holding '=' is no entry's", {"A=B=C"}, "A=B", nullptr},
    {"an empty name matches nothing", {"=C:=C:\\dir", "=x", "A=1"}, "", nullptr},
    {"a drive directory is not a name without its '='", {"=C:=C:\\dir"}, "C:", nullptr},
    {"a drive directory by its own name", {"=C:=C:\\dir"}, "=c:", "C:\\dir"},
    {"brackets are no letters", {"A[=x"}, "a{", nullptr},
    {"only ASCII letters fold", {"\xC4=x"}, "\xE4", nullptr},
    {"other bytes compare as they are", {"_X1=v"}, "_x1", "v"},
    {"an entry without '=' is no variable", {"PATH", "PATH=b"}, "PATH", "b"},
    {"empty environment", {}, "PATH", nullptr},
};

using EnvironmentValueTest = ProgramTest;

TEST_F(EnvironmentValueTest, LooksUpNames) {
  for (const LookupCase& c : lookup_cases) {
    SCOPED_TRACE(c.name);
    restart();
    fake::state().environment = c.entries;
    const char* value = platform::environment_value(c.lookup);
    if (c.value == nullptr) {
      EXPECT_EQ(value, nullptr) << "found \"" << value << "\"";
    } else {
      ASSERT_NE(value, nullptr);
      EXPECT_STREQ(value, c.value);
    }
  }
}

}  // namespace
