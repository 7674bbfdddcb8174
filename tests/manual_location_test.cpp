// Where the About window's link finds the manual, for programs installed and in build trees.
#include <gtest/gtest.h>

#include "app/manual_location.h"

namespace tolva::test {
namespace {

TEST(TheManual, liesUnderShareWhenInstalledAndBesideTheProgramInABuildTree) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin", "/usr/share/doc/tolva/manual.ja.html"},
      {"/usr/local/bin/", "/usr/local/share/doc/tolva/manual.ja.html"},
      {"/home/user/tolva/build", "/home/user/tolva/build/doc/manual.ja.html"},
      {"C:\\Program Files\\Tolva\\bin",
       "C:\\Program Files\\Tolva\\share\\doc\\tolva\\manual.ja.html"},
      {"Z:\\work\\tolva\\build-windows", "Z:\\work\\tolva\\build-windows\\doc\\manual.ja.html"},
      {"/opt/binaries", "/opt/binaries/doc/manual.ja.html"},  // "bin" only as the whole name
  };
  for (const auto& [folder, manual] : cases) {
    EXPECT_EQ(app::ManualPath(folder, "manual.ja.html"), manual) << folder;
  }
  EXPECT_EQ(app::ManualFileName(Language::kEnglish), "manual.en.html");
  EXPECT_EQ(app::ManualFileName(Language::kJapanese), "manual.ja.html");
}

}  // namespace
}  // namespace tolva::test
