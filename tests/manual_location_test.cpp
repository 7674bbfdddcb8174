// Where the About window's link finds the manual, for programs installed and in build trees.
#include <gtest/gtest.h>

#include "app/manual_location.h"

namespace tolva::test {
namespace {

TEST(TheManual, liesUnderShareWhenInstalledAndBesideTheProgramInABuildTree) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin", "/usr/share/doc/tolva/manual.html"},
      {"/usr/local/bin/", "/usr/local/share/doc/tolva/manual.html"},
      {"/home/user/tolva/build", "/home/user/tolva/build/doc/manual.html"},
      {"C:\\Program Files\\Tolva\\bin", "C:\\Program Files\\Tolva\\share\\doc\\tolva\\manual.html"},
      {"Z:\\work\\tolva\\build-windows", "Z:\\work\\tolva\\build-windows\\doc\\manual.html"},
      {"/opt/binaries", "/opt/binaries/doc/manual.html"},  // "bin" only as the whole name
  };
  for (const auto& [folder, manual] : cases) EXPECT_EQ(app::ManualPath(folder), manual) << folder;
}

}  // namespace
}  // namespace tolva::test
