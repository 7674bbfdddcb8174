// The videos a folder gives, and the list of paths a command line or a drop expands to.
#include "operation/video_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/directory_listing.h"
#include "platform/errors.h"
#include "tests/support/temp_dir.h"

namespace tolva::test {
namespace {

using Paths = std::vector<std::string>;

TEST(AVideoFileName, endsInOneOfTheInstallersExtensionsInAnyCase) {
  for (const char* name : {"a.m2v", "A.M2V", "b.Mpeg", "c.ts", "d.m2ts", "e.vob", "f.m1v", "g.mpv",
                           "h.m2p", "i.mpg", "映画.VOB", "j..mpg"}) {
    EXPECT_TRUE(IsVideoFileName(name)) << name;
  }
  for (const char* name :
       {"a.m2v.tolva-undo", "a(fps).ini", "m2v", "a.tsx", "a.mp4", "a.m2", "a_m2v", ""}) {
    EXPECT_FALSE(IsVideoFileName(name)) << name;
  }
}

// The one list in the code and the installer's "Open with" entries must not drift apart.
TEST(AVideoFileName, takesTheExtensionsTheInstallerRegisters) {
  std::ifstream wxs(std::string(TOLVA_FIXTURES) + "/../../packaging/windows/tolva.wxs");
  ASSERT_TRUE(wxs) << "tolva.wxs";
  const std::string text{std::istreambuf_iterator<char>(wxs), {}};
  const std::regex entry(R"(Classes\\\.([a-z0-9]+)\\OpenWithProgids)");
  std::set<std::string> registered;
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    registered.insert((*it)[1]);
  }
  const std::set<std::string> listed(kVideoExtensions.begin(), kVideoExtensions.end());
  EXPECT_EQ(listed, registered);
}

// d/ holds videos in any case, files that are no video, an empty folder, a folder named like a
// video and subfolders two deep.
class AFolderOfVideos : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"d", "d/sub", "d/sub/deeper", "d/empty", "d/z.m2v"}) {
      std::filesystem::create_directory(dir_.File(folder));
    }
    for (const char* file : {"d/b.m2v", "d/a.VOB", "d/notes.txt", "d/b.m2v.tolva-undo",
                             "d/b(fps).ini", "d/sub/c.ts", "d/sub/deeper/e.mpg", "outside.m2v"}) {
      WriteText(dir_.File(file), "x");
    }
  }

  // A link back to d/ beside c.ts, and a link to a video outside; false where the system
  // makes no links.
  bool MakeLinks() {
    std::error_code no_links;
    std::filesystem::create_directory_symlink("..", dir_.File("d/sub/loop"), no_links);
    std::filesystem::create_symlink("../outside.m2v", dir_.File("d/linked.m2v"), no_links);
    return !no_links;
  }

  Paths Expand(const Paths& paths, bool recursive) {
    Paths relative;
    for (std::string path : ExpandPaths(Absolute(paths), recursive)) {
      std::replace(path.begin(), path.end(), '\\', '/');  // Windows joins with its own
      relative.push_back(path.substr(dir_.path().size() + 1));
    }
    return relative;
  }

  Paths Absolute(const Paths& paths) const {
    Paths absolute;
    for (const std::string& path : paths) absolute.push_back(dir_.File(path));
    return absolute;
  }

  TempDir dir_;
};

TEST_F(AFolderOfVideos, givesItsVideosByNameAndThoseOfSubfoldersOnlyWhenRecursive) {
  struct Case {
    const char* what;
    Paths paths;
    bool recursive;
    Paths expanded;
  };
  const Case cases[] = {
      {"the folder", {"d"}, false, {"d/a.VOB", "d/b.m2v"}},
      {"a trailing separator", {"d/"}, false, {"d/a.VOB", "d/b.m2v"}},
      // A folder named like a video is a folder.
      {"recursive", {"d"}, true, {"d/a.VOB", "d/b.m2v", "d/sub/c.ts", "d/sub/deeper/e.mpg"}},
      {"files stay as given, whatever they are",
       {"d/notes.txt", "missing.m2v", "d/b.m2v"},
       false,
       {"d/notes.txt", "missing.m2v", "d/b.m2v"}},
      {"a folder without videos stays itself",
       {"d/empty", "d/z.m2v"},
       false,
       {"d/empty", "d/z.m2v"}},
      {"one file twice is taken once, where it first appears",
       {"d/b.m2v", "d/./b.m2v", "d", "d//b.m2v"},
       false,
       {"d/b.m2v", "d/a.VOB"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.paths, c.recursive), c.expanded) << c.what;
  EXPECT_EQ(VideoFilesIn(dir_.File("d/empty"), true), Paths{});
}

TEST_F(AFolderOfVideos, neverEntersALinkToAFolderUnlessNamedItself) {
  if (!MakeLinks()) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(Expand({"d"}, true),
            (Paths{"d/a.VOB", "d/b.m2v", "d/linked.m2v", "d/sub/c.ts", "d/sub/deeper/e.mpg"}));
  EXPECT_EQ(Expand({"d/sub/loop"}, false),
            (Paths{"d/sub/loop/a.VOB", "d/sub/loop/b.m2v", "d/sub/loop/linked.m2v"}));
}

// A link and the file it names are one file: taken once, where it first appears, whichever is
// named first.
TEST_F(AFolderOfVideos, takesAFileOnceWhateverPathNamesIt) {
  if (!MakeLinks()) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(Expand({"d/linked.m2v", "outside.m2v"}, false), Paths{"d/linked.m2v"});
  EXPECT_EQ(Expand({"outside.m2v", "d"}, false), (Paths{"outside.m2v", "d/a.VOB", "d/b.m2v"}));
  EXPECT_EQ(Expand({"d/sub/../b.m2v", "d/b.m2v"}, false), Paths{"d/sub/../b.m2v"});
}

TEST_F(AFolderOfVideos, toldWhyItGivesNoFile) {
  try {
    RefuseFolder(dir_.File("d/empty"));
    ADD_FAILURE() << "an empty folder";
  } catch (const platform::IoError& e) {
    ADD_FAILURE() << e.what();
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find(dir_.File("d/empty")), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(".m2v .m1v"), std::string::npos) << e.what();
  }
  EXPECT_THROW(RefuseFolder(dir_.File("gone")), platform::IoError);
  EXPECT_THROW(VideoFilesIn(dir_.File("gone"), false), platform::IoError);
}

TEST(ADirectoryListing, sortsByTheBytesOfNamesAndTellsLinksToFoldersApart) {
  TempDir dir;
  for (const char* file : {"é.m2v", "a.m2v", "B.m2v"}) WriteText(dir.File(file), "x");
  std::filesystem::create_directory(dir.File("c"));
  std::error_code no_link;
  std::filesystem::create_directory_symlink("c", dir.File("d"), no_link);
  std::vector<std::pair<std::string, platform::EntryKind>> seen;
  for (const platform::DirectoryEntry& entry : platform::ListDirectory(dir.path())) {
    seen.emplace_back(entry.name, entry.kind);
  }
  using K = platform::EntryKind;
  std::vector<std::pair<std::string, platform::EntryKind>> expected = {
      {"B.m2v", K::kFile}, {"a.m2v", K::kFile}, {"c", K::kFolder}, {"é.m2v", K::kFile}};
  if (!no_link) expected.insert(expected.begin() + 3, {"d", K::kLinkToFolder});
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tolva::test
