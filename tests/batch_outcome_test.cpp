// The outcome of each file of a batch and the summary of the batch.
#include "operation/batch_outcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "journal/undo_journal.h"
#include "platform/errors.h"
#include "text/language.h"

namespace tolva::test {
namespace {

using Kind = FileOutcomeKind;

// Each case throws one exception and checks how KindOfError sorts it: platform::Error,
// JournalDamaged and ConversionError are refused, while IoError, FileOpenError, bad_alloc and a
// plain runtime_error are failed.
TEST(AFileOutcome, isRefusedForForeseenErrorsAndFailedForTheRest) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    Kind kind;
  };
  const Case cases[] = {
      {"a plan's refusal", [] { throw platform::Error("no"); }, Kind::kRefused},
      {"a damaged journal", [] { throw JournalDamaged("a.m2v.tolva-undo", 1, 5); }, Kind::kRefused},
      {"a number that does not parse", [] { throw platform::ConversionError("x"); },
       Kind::kRefused},
      {"a write that failed", [] { throw platform::IoError(platform::kIoDiskFull); },
       Kind::kFailed},
      {"a file that does not open", [] { throw platform::FileOpenError("a.m2v"); }, Kind::kFailed},
      {"memory", [] { throw std::bad_alloc(); }, Kind::kFailed},
      {"anything else", [] { throw std::runtime_error("?"); }, Kind::kFailed},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      // This is reached only if raise returned without throwing, so a case that throws nothing
      // still fails under its own name.
      ADD_FAILURE() << c.what;
    } catch (const std::exception& e) {
      // The case's description is streamed so that a mismatch names which error was sorted
      // wrongly.
      EXPECT_EQ(KindOfError(e), c.kind) << c.what;
    }
  }
}

// The first line counts changed, unchanged, refused and failed files. One line follows for each
// refused or failed file, in batch order, and done or unchanged files get none. A name is cut to
// its last path part unless two outcomes share that name or the path ends in a separator. A
// reason's line breaks, CRLF or LF, become one space.
TEST(ABatchSummary, countsEachKindThenNamesEachRefusedOrFailedFileWithItsReason) {
  struct Case {
    const char* what;
    std::vector<FileOutcome> outcomes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"every kind, in the batch's order",
       {{"d/a.m2v", Kind::kDone, "23.976fpsにしました"},
        {"d/b.vob", Kind::kRefused, "インターレースです."},
        {"d/sub/c.ts", Kind::kUnchanged, "変更するところはありません"},
        {"e/d.mpg", Kind::kFailed, "I/O エラー (5)."}},
       {"4 ファイル: 変更 1、変更なし 1、拒否 1、失敗 1", "拒否 b.vob: インターレースです.",
        "失敗 d.mpg: I/O エラー (5)."}},
      {"nothing refused",
       {{"a.m2v", Kind::kDone, ""}, {"b.m2v", Kind::kDone, ""}},
       {"2 ファイル: 変更 2、変更なし 0、拒否 0、失敗 0"}},
      {"two files of one name keep their paths; another name stays short",
       {{"x/a.m2v", Kind::kDone, ""},
        {"y/a.m2v", Kind::kRefused, "no."},
        {"y/b.m2v", Kind::kFailed, "io."}},
       {"3 ファイル: 変更 1、変更なし 0、拒否 1、失敗 1", "拒否 y/a.m2v: no.", "失敗 b.m2v: io."}},
      {"a reason of two lines takes one",
       {{"a.m2v", Kind::kRefused, "読み取り専用になっています\r\n解除してください"},
        {"b.m2v", Kind::kRefused, "one\ntwo"}},
       {"2 ファイル: 変更 0、変更なし 0、拒否 2、失敗 0",
        "拒否 a.m2v: 読み取り専用になっています 解除してください", "拒否 b.m2v: one two"}},
      {"a path that ends in a separator keeps the whole path, not an empty name",
       {{"gone/", Kind::kFailed, "open."}, {"/", Kind::kFailed, "open."}},
       {"2 ファイル: 変更 0、変更なし 0、拒否 0、失敗 2", "失敗 gone/: open.", "失敗 /: open."}},
  };
  // Whole vectors are compared, so an extra, missing or reordered line fails the case just as
  // wrong text would.
  for (const Case& c : cases) EXPECT_EQ(BatchSummaryLines(c.outcomes), c.lines) << c.what;
}

// The wording is fixed when the lines are built, since Japanese is restored before the comparison
// yet English text is expected.
TEST(ABatchSummary, speaksEnglishInEnglish) {
  SetLanguage(Language::kEnglish);
  const std::vector<std::string> lines =
      BatchSummaryLines({{"a.m2v", Kind::kDone, ""}, {"b.m2v", Kind::kFailed, "x."}});
  // Japanese is put back right after the call because the other summary tests expect Japanese
  // text.
  SetLanguage(Language::kJapanese);
  EXPECT_EQ(lines, (std::vector<std::string>{"2 files: 1 changed, 0 unchanged, 0 refused, 1 failed",
                                             "Failed b.m2v: x."}));
}

}  // namespace
}  // namespace tolva::test
