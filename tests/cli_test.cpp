/*
 * Tests the tolva-cli program end to end by starting it as a child process and checking its exit
 * status, standard output and standard error. RunCli is the only way in: every test builds its
 * files in a fresh TempDir, runs one or more commands with that folder as the working directory,
 * and then reads the output and the files back. Later runs in one test depend on the files and
 * journals that earlier runs left behind, so the order of calls inside a test matters. Exit status
 * 0 means success, 1 means some file was refused or failed, and 2 means a bad command line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "conversion/change_frame_rate.h"
#include "journal/undo_journal.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "text/version.h"

// Declared here so that posix_spawn can pass the test's own environment to the child.
extern char** environ;

namespace tolva::test {
namespace {

// One finished run: status is the exit code, or -1 when the child did not exit normally (for
// example when a signal killed it); out and err hold everything it wrote.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs tolva-cli with `arguments`, its output caught in files of `dir`.
CliRun RunCli(const TempDir& dir, const std::vector<std::string>& arguments) {
  // The same two files are reused by every run in a folder and truncated on each open, so a run
  // only ever sees its own output.
  const std::string out = dir.File(".out");
  const std::string err = dir.File(".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a command that tried to read input would get end of
  // file instead of blocking the test.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child starts in the temporary folder, so relative names such as "movie.m2v" and the
  // restore and journal files it writes all resolve there.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  // TOLVA_CLI is the path of the program under test; it also becomes argv[0].
  std::vector<std::string> words = {TOLVA_CLI};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings held by words, so words must stay alive until posix_spawn has
  // copied them.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A nonzero return means the child never started, and that is an error of the test itself, not
  // an outcome to check.
  if (posix_spawn(&pid, TOLVA_CLI, &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start tolva-cli");
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child is reaped before its files are read, so the output is complete by the time it is
  // read.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

// A small video of 29.97 fps: three identical headers with 16:9 aspect bits.
Bytes Video(int code = 4) {
  Bytes bytes(3000, 0x55);
  for (size_t at : {0u, 1000u, 2000u}) {
    const Bytes header = SequenceHeader(code, 3);
    // The cast turns the unsigned offset into a signed value so it can be added to an iterator.
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<long>(at));
  }
  return bytes;
}

// In MPEG sequence headers, byte 7 holds the aspect nibble and then the frame rate code, so after
// converting to 24000/1001 the second header's byte at 1000 + 7 reads 0x31. The file keeps its
// size because the rate is rewritten in place, and restore must give back every byte.
TEST(TheCli, checksConvertsAndRestoresAFile) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  const Bytes before = Video();
  WriteFile(video, before);

  CliRun run = RunCli(dir, {"check", "movie.m2v"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("movie.m2v: 29.97fps\n"), std::string::npos) << run.out;

  run = RunCli(dir, {"convert", "--rate", "24000/1001", "movie.m2v"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "フレームレート情報取得中\n29.97fpsを23.976fpsに変換中です\n"
            "29.97fpsを23.976fpsに変換しました\n終わりました\n");
  EXPECT_EQ(run.err, "");  // no progress line when standard error is not a terminal
  EXPECT_EQ(GetBytes(video, 1007, 1), Bytes{0x31});
  EXPECT_EQ(SizeOf(video), before.size());

  run = RunCli(dir, {"restore", "movie.m2v"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "復元中\n復元終了\n");
  EXPECT_EQ(ReadFile(video), before);
}

// Converting with the command line and with the window code must write byte for byte the same
// video and the same "<stem>(fps).ini" restore file beside it.
TEST(TheCli, writesTheSameRestoreFileAsTheWindow) {
  TempDir dir;
  WriteFile(dir.File("cli.m2v"), Video());
  WriteFile(dir.File("window.m2v"), Video());
  ASSERT_EQ(RunCli(dir, {"convert", "-r", "50", "cli.m2v"}).status, 0);
  FakeMainWindow form;
  form.ChooseRate(6);
  ASSERT_EQ(ChangeFrameRate(form, dir.File("window.m2v")), ChangeOutcome::kConverted);
  EXPECT_EQ(ReadFile(dir.File("cli(fps).ini")), ReadFile(dir.File("window(fps).ini")));
  EXPECT_EQ(ReadFile(dir.File("cli.m2v")), ReadFile(dir.File("window.m2v")));
}

// b.m2v does not exist; a.m2v and c.m2v are still converted to 25 (code 3, so 0x33), the failure
// goes to standard error with the file name in front, and --quiet keeps standard output empty even
// though it comes before the command.
TEST(TheCli, goesOnAfterAFailedFileAndExitsWithOne) {
  TempDir dir;
  WriteFile(dir.File("a.m2v"), Video());
  WriteFile(dir.File("c.m2v"), Video());
  const CliRun run = RunCli(dir, {"--quiet", "convert", "--rate=25", "a.m2v", "b.m2v", "c.m2v"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "b.m2v: ファイル b.m2v は開けません.\n");
  EXPECT_EQ(GetBytes(dir.File("a.m2v"), 7, 1), Bytes{0x33});
  EXPECT_EQ(GetBytes(dir.File("c.m2v"), 7, 1), Bytes{0x33});
}

// With more than one file, every line starts with its file name; code 8 is reported with the word
// for any other rate.
TEST(TheCli, namesEveryFileWhenGivenSeveral) {
  TempDir dir;
  WriteFile(dir.File("a.m2v"), Video(4));
  WriteFile(dir.File("b.m2v"), Video(8));
  const CliRun run = RunCli(dir, {"check", "--quiet", "a.m2v", "b.m2v"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "a.m2v: 29.97fps\nb.m2v: その他\n");
}

// Each case prepares a fresh folder, runs one command and names a message; a status of 0 puts that
// message on standard output, and any other status on standard error.
TEST(TheCli, exitsWithOneForEveryRefusal) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const TempDir&)> prepare;
    int status;
    const char* shown;  // a line of standard output, or of standard error for a refusal
  };
  const auto video = [](const TempDir& dir) { WriteFile(dir.File("movie.m2v"), Video()); };
  const Case cases[] = {
      {"already at the rate",
       {"convert", "--rate", "29.97", "movie.m2v"},
       video,
       0,
       "この動画は29.97fpsになっています。\n"},
      {"no sequence header",
       {"convert", "--rate", "25", "movie.m2v"},
       [](const TempDir& dir) { WriteText(dir.File("movie.m2v"), "text"); },
       1,
       "シーケンスヘッダが見つかりません\n"},
      {"no header to check",
       {"check", "movie.m2v"},
       [](const TempDir& dir) { WriteText(dir.File("movie.m2v"), "text"); },
       1,
       "シーケンスヘッダが見つかりません\n"},
      {"read-only",
       {"convert", "--rate", "25", "movie.m2v"},
       [&](const TempDir& dir) {
         // video is captured by reference so this case can make the file and then make it
         // read-only.
         video(dir);
         ::chmod(dir.File("movie.m2v").c_str(), 0444);
       },
       1,
       "読み取り専用になっています 解除してください\n"},
      {"no restore file",
       {"restore", "movie.m2v"},
       video,
       1,
       "復元ファイルがありません(movie(fps).ini)\n"},
      {"nothing to undo", {"undo", "movie.m2v"}, video, 1, "取り消す操作はありません\n"},
      {"no such file to pull down",
       {"pulldown", "--to", "29.97", "none.m2v"},
       video,
       1,
       "ファイル none.m2v は開けません"},
      {"nothing to undo, quietly",
       {"undo", "--quiet", "movie.m2v"},
       video,
       1,
       "取り消す操作はありません\n"},
  };
  // The message has to appear on the expected stream and not on the other one, so writing a
  // refusal to both streams would fail the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    const CliRun run = RunCli(dir, c.arguments);
    EXPECT_EQ(run.status, c.status);
    const std::string& told = c.status == 0 ? run.out : run.err;
    const std::string& other = c.status == 0 ? run.err : run.out;
    EXPECT_NE(told.find(c.shown), std::string::npos) << told;
    EXPECT_EQ(other.find(c.shown), std::string::npos) << other;
  }
}

// Control characters of file names and journals (ESC, BEL) reach the terminal as \xNN.
TEST(TheCli, escapesControlCharactersOfNamesAndJournals) {
  TempDir dir;
  // The name holds ESC and BEL, and so does the journal's operation text; both must be printed
  // escaped in every run.
  const std::string name = "a\x1b[2Jb\x07.m2v";
  WriteFile(dir.File(name), Video());
  WriteText(UndoJournal::PathFor(dir.File(name)),
            "tolva-undo 2\n" +
                UndoJournal::RecordText({"pulldown \x1b]0;x\x07", 3000, {{7, 0x34, 0x34}}, {}}) +
                "applied\n");
  // The file's name, the operation in its journal, and both again once undone.
  const std::pair<std::vector<std::string>, const char*> runs[] = {
      {{"check", name, "missing\x1b.m2v"}, "a\\x1b[2Jb\\x07.m2v"},
      {{"info", name}, "pulldown \\x1b]0;x\\x07"},
      {{"undo", name}, "pulldown \\x1b]0;x\\x07"},
  };
  for (const auto& [arguments, escaped] : runs) {
    SCOPED_TRACE(arguments[0]);
    const CliRun run = RunCli(dir, arguments);
    for (const std::string& text : {run.out, run.err}) {
      // Neither raw control byte may reach either stream.
      EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
    }
    EXPECT_NE((run.out + run.err).find(escaped), std::string::npos) << run.out << run.err;
  }
}

// What undo and info tell of a journal, and their exit status: a damaged journal, a
// read-only one, a conversion made after the operation.
TEST(TheCli, tellsWhatBecameOfTheJournalInWordsAndExitStatus) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> arguments;
    int status;
    std::vector<const char*> told;  // parts of standard output and error
  };
  // Builds a stream with GOPs and runs timecodes on it, which leaves a one-record journal at
  // film.m2v.tolva-undo for the cases below to work on.
  const auto film = [](const TempDir& dir) {
    StreamBuilder builder;
    builder.Sequence(1).Film(2, 6);
    WriteFile(dir.File("film.m2v"), builder.bytes());
    ASSERT_EQ(RunCli(dir, {"timecodes", "--start", "01:00:00:00", "film.m2v"}).status, 0);
  };
  const auto damaged = [&](const TempDir& dir) {
    film(dir);
    std::string text = ReadText(dir.File("film.m2v.tolva-undo"));
    // Damages the first record so that it can no longer be read; the expected text places that
    // record on the journal's fifth line.
    text.replace(text.find("change "), 7, "chunge ");
    WriteText(dir.File("film.m2v.tolva-undo"), text);
  };
  const Case cases[] = {
      {"undo of a damaged journal",
       damaged,
       {"undo", "film.m2v"},
       1,
       {"film.m2v.tolva-undo", "1 番目の記録 (5 行目) が壊れている"}},
      {"info of a damaged journal",
       damaged,
       {"info", "film.m2v"},
       1,
       {"取り消し記録が壊れています", "1 番目の記録"}},
      {"info of a read-only journal",
       [&](const TempDir& dir) {
         // A read-only journal still lets info read it and report it as JSON with exit status 0.
         film(dir);
         ::chmod(dir.File("film.m2v.tolva-undo").c_str(), 0444);
       },
       {"info", "--json", "film.m2v"},
       0,
       {"\"undo_journal\":[\"timecodes --start 01:00:00:00\"]"}},
      {"undo after a conversion",
       [&](const TempDir& dir) {
         film(dir);
         // A conversion made after timecodes makes undo refuse, and the message points to the
         // journal and to restore.
         ASSERT_EQ(RunCli(dir, {"convert", "--rate", "25", "film.m2v"}).status, 0);
       },
       {"undo", "film.m2v"},
       1,
       {"film.m2v.tolva-undo", "restore"}},
      {"undo with nothing to undo",
       [](const TempDir& dir) { WriteFile(dir.File("film.m2v"), Video()); },
       {"undo", "film.m2v"},
       1,
       {"取り消す操作はありません"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    const Bytes before = ReadFile(dir.File("film.m2v"));
    const CliRun run = RunCli(dir, c.arguments);
    EXPECT_EQ(run.status, c.status);
    for (const char* part : c.told) {
      EXPECT_NE((run.out + run.err).find(part), std::string::npos) << run.out << run.err;
    }
    // Every case leaves the video exactly as it was, refusals included.
    EXPECT_EQ(ReadFile(dir.File("film.m2v")), before);
  }
}

// An empty name is refused with its own message and status 1, for restore and for check alike.
TEST(TheCli, namesAnEmptyFileNameAsTheProblem) {
  for (const char* command : {"restore", "check"}) {
    TempDir dir;
    const CliRun run = RunCli(dir, {command, ""});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "ファイル名が空です.\n") << command;
  }
}

// Each command line is refused with status 2 before any work is done: nothing is written to
// standard output and the video keeps every byte.
TEST(TheCli, refusesABadCommandLineWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"convert", "movie.m2v"},
      {"convert", "--rate", "60", "movie.m2v"},
      {"convert", "--rate"},
      {"check"},
      {"check", "--rate", "25", "movie.m2v"},
      {"resize", "movie.m2v"},
      {"check", "--force", "movie.m2v"},
      {"check", "-x.m2v"},
      {"info", "--strict", "movie.m2v"},
      {"check", "-r", "movie.m2v"},  // -r stays --rate, a convert option with a value
      {"set", "movie.m2v"},          // nothing to set
      {"set", "--aspect", "5:4", "movie.m2v"},
      {"set", "--display-size", "720", "movie.m2v"},
      {"set", "--bit-rate", "9.8G", "movie.m2v"},
      {"set", "--bit-rate", "9.", "movie.m2v"},
      {"set", "--vbv-buffer-size", "-2", "movie.m2v"},
      {"set", "--colour", "bt709,bt709", "movie.m2v"},
      {"set", "--colour", "bt709,bt709,xyz", "movie.m2v"},
      {"pulldown", "--to", "29.97", "--aspect", "4:3", "movie.m2v"},
  };
  for (const auto& arguments : cases) {
    TempDir dir;
    WriteFile(dir.File("movie.m2v"), Video());
    const CliRun run = RunCli(dir, arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(dir.File("movie.m2v")), Video());
  }
  // A rate that is not offered is answered with the list of allowed rates, even though the file
  // "x" does not exist.
  TempDir dir;
  EXPECT_NE(
      RunCli(dir, {"convert", "--rate", "60", "x"}).err.find("23.976 24 25 29.97 30 50 59.94"),
      std::string::npos);
}

// Bit rates take plain numbers or decimals with a k or M suffix; "0.0004k" is 0.4 bits and comes
// out as 1, and "variable" gives no value.
TEST(TheCli, readsTheValuesOfSet) {
  const std::pair<const char*, std::optional<uint64_t>> rates[] = {
      {"9800000", 9800000}, {"9800k", 9800000}, {"9.8M", 9800000},
      {"15M", 15000000},    {"0.0004k", 1},     {"variable", std::nullopt}};
  for (const auto& [text, bits] : rates) EXPECT_EQ(cli::BitRateOf(text), bits) << text;
  EXPECT_EQ(cli::DisplaySizeOf("704x480"), std::make_pair(704, 480));
  // Colour names map to their numeric codes (bt709 to 1, smpte170m to 6), and a bare number passes
  // through unchanged.
  EXPECT_EQ(cli::ColourOf("bt709,smpte170m,5"), (mpeg::ColourDescription{1, 6, 5}));
}

// "--" ends the options, so "-x.m2v" is read as a path; names with spaces and non-ASCII letters
// are also taken as they are.
TEST(TheCli, takesPathsAsGiven) {
  TempDir dir;
  for (const char* name : {"-x.m2v", "映画 の 1.m2v"}) WriteFile(dir.File(name), Video());
  // Each file gets its restore file named from its stem, and with two files each result line
  // carries the file name.
  const CliRun run = RunCli(dir, {"convert", "--rate", "59.94", "--", "-x.m2v", "映画 の 1.m2v"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Exists(dir.File("-x(fps).ini")));
  EXPECT_TRUE(Exists(dir.File("映画 の 1(fps).ini")));
  EXPECT_NE(run.out.find("映画 の 1.m2v: 終わりました\n"), std::string::npos) << run.out;
}

// A folder of three films at 29.97: a.m2v and c.m2v to convert, b.m2v read-only; sub/d.m2v.
void FolderOfFilms(const TempDir& dir) {
  std::filesystem::create_directories(dir.File("films/sub"));
  for (const char* name : {"films/a.m2v", "films/b.m2v", "films/c.m2v", "films/sub/d.m2v"}) {
    WriteFile(dir.File(name), Video());
  }
  WriteText(dir.File("films/notes.txt"), "not a video");
  ::chmod(dir.File("films/b.m2v").c_str(), 0444);
}

// True when the first header's byte 7 reads 0x33, that is, frame rate code 3 (25fps).
bool Converted(const TempDir& dir, const char* name) {
  return GetBytes(dir.File(name), 7, 1) == Bytes{0x33};
}

// Without -R only the three top-level videos are taken; the folder run ends with a summary of
// counts and then one line for each refused file.
TEST(TheCli, takesTheVideosOfAFolderAndEndsWithASummary) {
  TempDir dir;
  FolderOfFilms(dir);
  CliRun run = RunCli(dir, {"convert", "--rate", "25", "films"});
  EXPECT_EQ(run.status, 1);  // b.m2v refused among files done
  EXPECT_TRUE(Converted(dir, "films/a.m2v"));
  EXPECT_TRUE(Converted(dir, "films/c.m2v"));
  EXPECT_FALSE(Converted(dir, "films/b.m2v"));
  EXPECT_FALSE(Converted(dir, "films/sub/d.m2v"));
  EXPECT_NE(run.out.find("films/a.m2v: 終わりました\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "films/b.m2v: 読み取り専用になっています 解除してください\n");
  const std::string summary =
      "3 ファイル: 変更 2、変更なし 0、拒否 1、失敗 0\n"
      "拒否 b.m2v: 読み取り専用になっています 解除してください\n";
  // std::min keeps the substr position from going past the end when the output is shorter than the
  // summary.
  EXPECT_EQ(run.out.substr(run.out.size() - std::min(run.out.size(), summary.size())), summary);

  // Recursive: the subfolder too; the files at 25 already are unchanged, and count as such.
  ::chmod(dir.File("films/b.m2v").c_str(), 0644);
  // In the second run a.m2v and c.m2v are already at 25 and count as unchanged, while b.m2v (now
  // writable) and sub/d.m2v are changed: 4 files, 2 and 2.
  run = RunCli(dir, {"convert", "-R", "--rate", "25", "films"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Converted(dir, "films/sub/d.m2v"));
  EXPECT_NE(run.out.find("4 ファイル: 変更 2、変更なし 2、拒否 0、失敗 0\n"), std::string::npos)
      << run.out;
}

// Even a folder holding a single file puts the folder path in front of the name and shows the
// progress line; one file gets no summary.
TEST(TheCli, namesTheFileOfAFolderOfOneAndTellsNoSummaryForOneFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("one"));
  WriteFile(dir.File("one/a.m2v"), Video());
  const CliRun run = RunCli(dir, {"check", "one"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "one/a.m2v: フレームレート情報取得中\none/a.m2v: 29.97fps\n");
}

// A folder with no videos at its top level counts as one refused file in the summary, next to
// b.m2v; with -R the video in sub is found and the run succeeds.
TEST(TheCli, refusesAFolderWithoutVideosByName) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("empty/sub"));
  WriteFile(dir.File("empty/sub/a.m2v"), Video());  // only with --recursive
  WriteText(dir.File("empty/a.txt"), "x");
  WriteFile(dir.File("b.m2v"), Video());
  const CliRun run = RunCli(dir, {"check", "empty", "b.m2v"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "empty: フォルダ empty に動画ファイル (.m2v .m1v .mpv .m2p .mpg .mpeg .vob .ts "
            ".m2ts) がありません.\n");
  EXPECT_NE(
      run.out.find("2 ファイル: 変更 0、変更なし 1、拒否 1、失敗 0\n拒否 empty: フォルダ empty"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(RunCli(dir, {"check", "-R", "empty", "b.m2v"}).status, 0);
}

TEST(TheCli, neverFollowsALinkToAFolderWhenDescending) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("top/sub"));
  WriteFile(dir.File("top/sub/a.m2v"), Video());
  // up points back to top, so following it would loop; again is a second name for top.
  ASSERT_EQ(::symlink("..", dir.File("top/sub/up").c_str()), 0);
  ASSERT_EQ(::symlink("top", dir.File("again").c_str()), 0);
  const CliRun run = RunCli(dir, {"check", "--quiet", "--recursive", "top", "again"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The link named on the command line is taken, neither link is followed below it, and the file
  // it reaches again is the one already taken: checked once.
  EXPECT_EQ(run.out, "top/sub/a.m2v: 29.97fps\n");
}

// Replaces films/a.m2v with a stream that has GOPs and runs timecodes on it, so a.m2v alone has a
// journal to undo.
TEST(TheCli, writesOneJsonLineAFileForEveryCommand) {
  TempDir dir;
  FolderOfFilms(dir);
  StreamBuilder film;  // with GOPs, for timecodes
  film.Sequence(4).Film(2, 6);
  WriteFile(dir.File("films/a.m2v"), film.bytes());
  ASSERT_EQ(RunCli(dir, {"timecodes", "--start", "01:00:00:00", "films/a.m2v"}).status, 0);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  // The outcomes are done, refused, failed and unchanged; b.m2v, still read-only, is refused by
  // undo, but convert to its own rate reports it unchanged.
  const Case cases[] = {
      {{"undo", "--json", "films", "missing.m2v"},
       1,
       "{\"file\":\"films/a.m2v\",\"outcome\":\"done\",\"message\":"
       "\"「timecodes --start 01:00:00:00」を取り消しました\"}\n"
       "{\"file\":\"films/b.m2v\",\"outcome\":\"refused\",\"message\":"
       "\"読み取り専用になっています 解除してください\"}\n"
       "{\"file\":\"films/c.m2v\",\"outcome\":\"refused\",\"message\":"
       "\"取り消す操作はありません\"}\n"
       "{\"file\":\"missing.m2v\",\"outcome\":\"failed\",\"message\":"
       "\"ファイル missing.m2v は開けません.\"}\n"},
      {{"convert", "--json", "--rate", "29.97", "films/c.m2v", "films/b.m2v"},
       0,
       "{\"file\":\"films/c.m2v\",\"outcome\":\"unchanged\",\"message\":"
       "\"この動画は29.97fpsになっています。\"}\n"
       "{\"file\":\"films/b.m2v\",\"outcome\":\"unchanged\",\"message\":"
       "\"この動画は29.97fpsになっています。\"}\n"},
      // check and info keep their own objects, one a file, and no summary.
      {{"check", "--json", "films"},
       0,
       "{\"file\":\"films/a.m2v\",\"rate\":\"29.97fps\"}\n"
       "{\"file\":\"films/b.m2v\",\"rate\":\"29.97fps\"}\n"
       "{\"file\":\"films/c.m2v\",\"rate\":\"29.97fps\"}\n"},
      // A file they have no result for still has its line, with the outcome.
      {{"check", "--json", "films/a.m2v", "missing.m2v"},
       1,
       "{\"file\":\"films/a.m2v\",\"rate\":\"29.97fps\"}\n"
       "{\"file\":\"missing.m2v\",\"outcome\":\"failed\",\"message\":"
       "\"ファイル missing.m2v は開けません.\"}\n"},
      {{"info", "--json", "missing.m2v"},
       1,
       "{\"file\":\"missing.m2v\",\"outcome\":\"failed\",\"message\":"
       "\"ファイル missing.m2v は開けません.\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const CliRun run = RunCli(dir, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
  // info's whole report, a line a file, the subfolder's last.
  const CliRun info = RunCli(dir, {"info", "--json", "-R", "films"});
  std::vector<std::string> files;
  // Every line ends in a newline, so start moves to the first byte of the next line and finally to
  // the size of the output.
  for (size_t start = 0; start < info.out.size(); start = info.out.find('\n', start) + 1) {
    // Each line is taken to begin with {"file":" so the name runs from there to the next quote.
    const size_t name = start + std::string("{\"file\":\"").size();
    files.push_back(info.out.substr(name, info.out.find('"', name) - name));
  }
  EXPECT_EQ(files, (std::vector<std::string>{"films/a.m2v", "films/b.m2v", "films/c.m2v",
                                             "films/sub/d.m2v"}))
      << info.out;
}

// --help must include the section on exit status, and --version prints the program name and
// TOLVA_VERSION on one line.
TEST(TheCli, documentsItselfAndItsExitStatus) {
  TempDir dir;
  const CliRun help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("終了ステータス"), std::string::npos);
  const CliRun version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tolva-cli " TOLVA_VERSION "\n");
}

}  // namespace
}  // namespace tolva::test
