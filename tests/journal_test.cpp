// The undo journal: its text and what a crash can leave of it; operations and undo through it;
// and a simulated power cut at every write and flush of an operation and of an undo, after
// which undo, or the same command, must leave the original or the finished change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "journal/journaled_operation.h"
#include "journal/journaled_request.h"
#include "journal/pulldown_plan.h"
#include "journal/undo_journal.h"
#include "journal/video_fingerprint.h"
#include "platform/errors.h"
#include "platform/power_cut.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/multiplex_builder.h"
#include "tests/support/scoped_faults.h"
#include "tests/support/stream_builder.h"
#include "tests/support/system_codes.h"

namespace tolva::test {
namespace {

const JournalRecord kRecord{
    "pulldown --to 29.97", 1234, {{7, 0x11, 0x14}, {4294967397, 0x80, 0x82}}, std::nullopt};

std::string Text(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

TEST(TheUndoJournal, isTextAPersonCanReadAndReadsBackWhatItWrote) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  JournalRecord record = kRecord;
  record.fingerprint = VideoFingerprint{0x0123456789abcdefull};
  {
    UndoJournal journal = UndoJournal::Open(video);
    EXPECT_TRUE(journal.empty());
    journal.Append(record);
    journal.MarkApplied();
  }
  const std::string text = Text(dir.File("movie.m2v.tolva-undo"));
  EXPECT_TRUE(
      text.starts_with("tolva-undo 2\nrecord pulldown --to 29.97\nsize 1234\n"
                       "fingerprint 0123456789abcdef\n"
                       "change 7 11 14\nchange 4294967397 80 82\nend 2 "))
      << text;
  EXPECT_TRUE(text.ends_with("\napplied\n"));
  const UndoJournal again = UndoJournal::Open(video);
  ASSERT_EQ(again.records().size(), 1u);
  EXPECT_EQ(again.Changes(again.records()[0]), kRecord.changes);
  EXPECT_EQ(again.records()[0].video_size, 1234u);
  EXPECT_EQ(again.records()[0].fingerprint, record.fingerprint);
  EXPECT_TRUE(again.records()[0].applied);
  EXPECT_FALSE(again.records()[0].undoing);
}

// A crash can cut the journal only at its end: a last record without its end line (holes and
// all: nothing of the video was written for it), or a mark line cut short. Such an end is left
// out, and the next record goes where it began.
TEST(TheUndoJournal, leavesOutAnEndThatACrashTore) {
  const std::string whole = "tolva-undo 2\n" + UndoJournal::RecordText(kRecord);
  const std::string unended = whole.substr(0, whole.rfind("end "));
  std::string holed = unended;
  holed[unended.find("change 7") + 7] = '\0';
  struct Case {
    const char* what;
    std::string text;
    size_t records;
    bool applied;
  };
  const Case cases[] = {
      {"whole", whole, 1, false},
      {"applied", whole + "applied\n", 1, true},
      {"applied cut", whole + "appl", 1, false},
      {"undo cut", whole + "applied\nun", 1, true},
      {"record without its end", unended, 0, false},
      {"end line cut", whole.substr(0, whole.size() - 3), 0, false},
      {"a hole in a record without its end", holed, 0, false},
      {"a second record cut", whole + "applied\nrecord timecodes\nsize 1234\nchange 9", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    WriteText(UndoJournal::PathFor(video), c.text);
    {
      UndoJournal journal = UndoJournal::Open(video);
      ASSERT_EQ(journal.records().size(), c.records);
      if (c.records > 0) {
        EXPECT_EQ(journal.records().back().applied, c.applied);
        if (!c.applied) journal.MarkApplied();
      }
      journal.Append({"timecodes", 1234, {{20, 1, 2}}, std::nullopt});
    }
    const UndoJournal again = UndoJournal::Open(video);
    ASSERT_EQ(again.records().size(), c.records + 1);
    EXPECT_EQ(again.records().back().operation, "timecodes");
  }
}

// Anything else that does not read is damage, wherever it lies: the journal is refused whole,
// saying which record, and neither cut nor appended to.
TEST(TheUndoJournal, refusesDamageAnywhereNamingTheRecord) {
  const std::string first = UndoJournal::RecordText(kRecord) + "applied\n";
  const std::string second =
      UndoJournal::RecordText({"timecodes", 1234, {{20, 1, 2}, {21, 3, 4}}, std::nullopt});
  const std::string two = "tolva-undo 2\n" + first + second + "applied\n";
  const auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // The newest record's end line, its count or its checksum's first digit changed.
  const auto newest_end = [&](size_t at, char digit) {
    std::string text = two;
    text[text.rfind("end 2 ") + at] = digit;
    return text;
  };
  std::string holed_first = two;
  holed_first[two.find("change 7") + 7] = '\0';
  struct Case {
    const char* what;
    std::string text;
    uint64_t record;
  };
  const Case cases[] = {
      {"a digit of the first record's change", replaced(two, "change 7 ", "change 8 "), 1},
      {"a hole in the first record", holed_first, 1},
      {"the newest record's checksum",
       newest_end(6, two[two.rfind("end 2 ") + 6] == '0' ? '1' : '0'), 2},
      {"the newest record's count", newest_end(4, '3'), 2},
      {"a line that is no part of the format",
       replaced(two, "applied\nrecord", "applied\nhello\nrecord"), 1},
      {"a record after one never applied", replaced(two, "applied\nrecord", "record"), 2},
      {"undo before applied", replaced(two, "applied\nrecord", "undo\nrecord"), 1},
      {"a record without its end line before another",
       replaced(two, two.substr(two.find("end "), two.find("applied") - two.find("end ")), ""), 1},
      {"changes out of order",
       replaced(two, "change 20 01 02\nchange 21", "change 21 01 02\nchange 20"), 2},
      {"a last line that no crash leaves", two + "hello", 3},
      {"a fingerprint in a journal of format 1",
       replaced(replaced(two, "tolva-undo 2", "tolva-undo 1"), "size 1234\nchange 7",
                "size 1234\nfingerprint 0123456789abcdef\nchange 7"),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string video = dir.File("movie.m2v");
    WriteText(UndoJournal::PathFor(video), c.text);
    try {
      UndoJournal::Open(video);
      ADD_FAILURE() << "read as whole";
    } catch (const JournalDamaged& e) {
      EXPECT_NE(std::string(e.what()).find(" " + std::to_string(c.record) + " 番目の記録"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(Text(UndoJournal::PathFor(video)), c.text);
  }
}

// A journal of format 1 reads, and takes a new record once its header says format 2, so that
// a version that knows only format 1 refuses it rather than cut the new record off.
TEST(TheUndoJournal, readsFormatOneAndTurnsItToFormatTwoBeforeAppending) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  const std::string old = "tolva-undo 1\n" + UndoJournal::RecordText(kRecord) + "applied\n";
  WriteText(UndoJournal::PathFor(video), old);
  {
    UndoJournal journal = UndoJournal::Open(video);
    ASSERT_EQ(journal.records().size(), 1u);
    EXPECT_FALSE(journal.records()[0].fingerprint);
    journal.Append({"timecodes", 1234, {{20, 1, 2}}, VideoFingerprint{42}});
  }
  const std::string text = Text(UndoJournal::PathFor(video));
  EXPECT_EQ(text.substr(0, old.size()), "tolva-undo 2" + old.substr(12));
  const UndoJournal again = UndoJournal::Open(video);
  ASSERT_EQ(again.records().size(), 2u);
  EXPECT_EQ(again.records()[1].fingerprint, VideoFingerprint{42});
}

TEST(TheUndoJournal, refusesAFileThatIsNoJournal) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteText(UndoJournal::PathFor(video), "restore file\n7\n");
  EXPECT_THROW(UndoJournal::Open(video), platform::Error);
}

// A film of two GOPs at 23.976, and what pulldown to 29.97 makes of it.
struct Film {
  Film() {
    StreamBuilder builder;
    builder.Sequence(1).Film(2, 6);
    original = builder.bytes();
    WriteFile(path, original);
  }
  void Reset(const Bytes& video, const std::optional<std::string>& journal = std::nullopt) {
    WriteFile(path, video);
    std::filesystem::remove(UndoJournal::PathFor(path));
    if (journal) WriteText(UndoJournal::PathFor(path), *journal);
  }
  TempDir dir;
  std::string path = dir.File("film.m2v");
  Bytes original;
};

JournaledEnd Pulldown(OperationHost& form, const std::string& path) {
  return RunJournaledOperation(form, path, "pulldown --to 29.97",
                               [](const StreamReport& report, const StreamLayout& layout) {
                                 return PlanPulldown(report, layout, To(4));
                               });
}

JournaledEnd TimeCodesFromTenMinutes(OperationHost& form, const std::string& path) {
  return RunJournaledOperation(form, path, "timecodes --start 00:10:00:00",
                               [](const StreamReport& report, const StreamLayout& layout) {
                                 return PlanTimeCodeRewrite(
                                     report, layout,
                                     {DropFrame::kAuto, mpeg::TimeCode{false, 0, 10, 0, 0}});
                               });
}

TEST(AJournaledOperation, stacksAndUndoesNewestFirstOrAll) {
  Film film;
  FakeHost form;
  EXPECT_EQ(Pulldown(form, film.path), JournaledEnd::kDone);
  const Bytes pulled = ReadFile(film.path);
  EXPECT_NE(pulled, film.original);
  EXPECT_EQ(form.messages, std::vector<std::string>{"終わりました"});
  EXPECT_THROW(Pulldown(form, film.path), platform::Error);  // its fields repeat already
  EXPECT_EQ(TimeCodesFromTenMinutes(form, film.path), JournaledEnd::kDone);
  EXPECT_EQ(JournaledOperations(film.path),
            (std::vector<std::string>{"timecodes --start 00:10:00:00", "pulldown --to 29.97"}));
  EXPECT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(film.path), pulled);
  EXPECT_EQ(TimeCodesFromTenMinutes(form, film.path), JournaledEnd::kDone);
  EXPECT_EQ(UndoOperations(form, film.path, true), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(film.path), film.original);
  EXPECT_FALSE(std::filesystem::exists(UndoJournal::PathFor(film.path)));
  EXPECT_EQ(UndoOperations(form, film.path, false), UndoEnd::kNothingToUndo);
}

// A restore that must be refused, with `reason` in its message.
void ExpectRestoreRefused(FakeMainWindow& form, const std::string& reason) {
  try {
    RestoreFrameRate(form);
    ADD_FAILURE() << "not refused: " << reason;
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
}

// The restore file knows only the byte a conversion replaced: a restore under a pulldown made
// after the conversion would declare the old rate under the new repeat flags, and leave a
// journal that no longer fits. It is refused, naming what to undo, with nothing changed; a
// pulldown made before the conversion is no obstacle.
TEST(ARestore, isRefusedWhileTheJournalHoldsALaterChangeOfItsPositions) {
  Film film;
  FakeMainWindow form;
  form.current_path = film.path;
  form.ChooseRate(4);
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);
  ASSERT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  ASSERT_EQ(Pulldown(form, film.path), JournaledEnd::kDone);
  const Bytes pulled = ReadFile(film.path);
  ExpectRestoreRefused(form, "「pulldown --to 29.97」");
  EXPECT_EQ(ReadFile(film.path), pulled);
  ASSERT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(film.path), film.original);

  // Pulldown first, then a conversion: the restore gives the pulldown back, and undo the film.
  std::filesystem::remove(film.dir.File("film(fps).ini"));
  ASSERT_EQ(Pulldown(form, film.path), JournaledEnd::kDone);
  form.ChooseRate(3);
  form.ClearOffsetList();  // as Run does
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);
  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(film.path), pulled);
  EXPECT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(film.path), film.original);
}

// Time codes rewritten after a conversion leave the rate byte alone, but the journal's record
// holds the video with the converted rate: a restore would leave undo refusing. Refused, and
// allowed once undone; time codes rewritten before the conversion are no obstacle. A pulldown
// with a conversion after it: the refusal says which rate to convert back to first.
TEST(ARestore, isRefusedWhenItWouldPutTheJournalOutOfStep) {
  Film film;
  FakeMainWindow form;
  form.current_path = film.path;
  form.ChooseRate(3);
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);
  ASSERT_EQ(TimeCodesFromTenMinutes(form, film.path), JournaledEnd::kDone);
  const Bytes after = ReadFile(film.path);
  ExpectRestoreRefused(form, "「timecodes --start 00:10:00:00」は変換のあとの操作");
  EXPECT_EQ(ReadFile(film.path), after);
  ASSERT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  ASSERT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(film.path), film.original);

  std::filesystem::remove(film.dir.File("film(fps).ini"));
  ASSERT_EQ(TimeCodesFromTenMinutes(form, film.path), JournaledEnd::kDone);
  const Bytes before_conversion = ReadFile(film.path);
  form.ClearOffsetList();
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);
  EXPECT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(film.path), before_conversion);
  EXPECT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(film.path), film.original);

  // Converted, pulled down, converted again: undo and restore would each need the other.
  std::filesystem::remove(film.dir.File("film(fps).ini"));
  form.ClearOffsetList();
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);  // to 25
  ASSERT_EQ(Pulldown(form, film.path), JournaledEnd::kDone);               // declares 29.97
  form.ChooseRate(5);
  form.ClearOffsetList();
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);  // to 30
  ExpectRestoreRefused(form, "tolva-cli convert --rate 29.97");
  form.ChooseRate(4);
  form.ClearOffsetList();
  ASSERT_EQ(ChangeFrameRate(form, film.path), ChangeOutcome::kConverted);  // back to 29.97
  ASSERT_EQ(UndoOperations(form, film.path, false), UndoEnd::kUndone);
  ASSERT_EQ(RestoreFrameRate(form), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(film.path), film.original);
}

TEST(AnUndo, writesNothingWhereTheVideoNoLongerHoldsTheRecordedValue) {
  Film film;
  FakeHost form;
  Pulldown(form, film.path);
  const ByteChange last = [&] {
    const UndoJournal journal = UndoJournal::Open(film.path);
    return journal.Changes(journal.records().back()).back();
  }();
  PutBytes(film.path, last.position, {static_cast<uint8_t>(last.new_value ^ 0xFF)});
  const Bytes edited = ReadFile(film.path);
  try {
    UndoOperations(form, film.path, false);
    ADD_FAILURE() << "undone";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(last.position)), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(ReadFile(film.path), edited);
  EXPECT_EQ(UndoJournal::Open(film.path).records().size(), 1u);
}

// What the journal of a film holds: each record with its changes.
std::vector<std::pair<JournalEntry, std::vector<ByteChange>>> Records(const std::string& path) {
  const UndoJournal journal = UndoJournal::Open(path);
  std::vector<std::pair<JournalEntry, std::vector<ByteChange>>> records;
  for (const JournalEntry& entry : journal.records()) {
    records.emplace_back(entry, journal.Changes(entry));
  }
  return records;
}

JournaledEnd TimeCodesFrom(OperationHost& form, const std::string& path, int hours) {
  return RunJournaledOperation(
      form, path, "timecodes --start 0" + std::to_string(hours) + ":00:00:00",
      [hours](const StreamReport& report, const StreamLayout& layout) {
        return PlanTimeCodeRewrite(report, layout,
                                   {DropFrame::kAuto, mpeg::TimeCode{false, hours, 0, 0, 0}});
      });
}

std::string MessageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  ADD_FAILURE() << "not refused";
  return "";
}

// A host that logs, in order, each gauge step and pump with the status shown then, and each
// message.
class LoggingHost : public FakeHost {
 public:
  std::vector<std::string> log;
  void SetProgress(int percent) override {
    FakeHost::SetProgress(percent);
    log.push_back("gauge " + status);
  }
  void ProcessMessages() override {
    FakeHost::ProcessMessages();
    log.push_back("pump " + status);
  }
  void ShowMessage(const std::string& text) override {
    FakeHost::ShowMessage(text);
    log.push_back("message " + text);
  }
  long Count(const std::string& entry) const { return std::ranges::count(log, entry); }
};

// A write of many changes, an operation's or an undo's, handles the events at each step of the
// gauge, not at each byte, and once more before its message, so that nothing typed during the
// write waits to close that message; undo --all handles them too while it reads the bytes of
// the record it undoes next.
TEST(AWrite, handlesTheEventsOnceAPercentAndBeforeItsMessage) {
  TempDir dir;
  const std::string path = dir.File("long film.m2v");
  StreamBuilder builder;
  builder.Sequence(1).Film(40, 12);
  WriteFile(path, builder.bytes());
  LoggingHost pulldown;
  ASSERT_EQ(Pulldown(pulldown, path), JournaledEnd::kDone);
  const size_t changes = Records(path).back().second.size();
  ASSERT_GT(changes, 400u);
  LoggingHost undo;
  ASSERT_EQ(UndoOperations(undo, path, false), UndoEnd::kUndone);
  ASSERT_EQ(ReadFile(path), builder.bytes());
  FakeHost again;
  Pulldown(again, path);
  TimeCodesFromTenMinutes(again, path);
  LoggingHost undo_all;
  ASSERT_EQ(UndoOperations(undo_all, path, true), UndoEnd::kUndone);
  ASSERT_EQ(ReadFile(path), builder.bytes());

  const struct {
    const char* what;
    const LoggingHost& host;
    std::string writing;
    long writes;
  } cases[] = {
      {"pulldown", pulldown, "書き込み中", 1},
      {"undo", undo, "取り消し中", 1},
      {"undo --all", undo_all, "取り消し中", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const long pumps = c.host.Count("pump " + c.writing);
    EXPECT_GE(pumps, 50);
    EXPECT_LE(pumps, 101 * c.writes);  // once a percent at most, of hundreds of changes
    const auto message = std::ranges::find(c.host.log, "message 終わりました");
    ASSERT_NE(message, c.host.log.end());
    EXPECT_TRUE(message[-1].starts_with("pump ")) << message[-1];
  }
  EXPECT_GE(undo_all.Count("pump 「timecodes --start 00:10:00:00」を取り消しました"), 1);
}

// A damaged record anywhere stops every operation on the file: nothing is undone, nothing
// appended, nothing cut, and the history is whole again once the damage is mended.
TEST(ADamagedJournal, stopsEveryOperationOnItsVideoAndLosesNoHistory) {
  Film film;
  FakeHost form;
  Pulldown(form, film.path);
  TimeCodesFrom(form, film.path, 1);
  const Bytes video = ReadFile(film.path);
  const std::string journal = UndoJournal::PathFor(film.path);
  const std::string whole = Text(journal);
  std::string first_change = whole;
  const size_t digit = whole.find("\nchange ") + 8;
  first_change[digit] = first_change[digit] == '9' ? '8' : '9';
  std::string newest_checksum = whole;
  const size_t sum = whole.rfind("end ") + whole.substr(whole.rfind("end ")).find(' ', 4) + 1;
  newest_checksum[sum] = newest_checksum[sum] == '0' ? '1' : '0';
  const std::function<void(FakeHost&)> operations[] = {
      [&](FakeHost& f) { UndoOperations(f, film.path, false); },
      [&](FakeHost& f) { UndoOperations(f, film.path, true); },
      [&](FakeHost& f) { TimeCodesFrom(f, film.path, 2); },
      [&](FakeHost& f) { Pulldown(f, film.path); },
  };
  for (const std::string& damaged : {first_change, newest_checksum}) {
    for (const auto& operation : operations) {
      WriteText(journal, damaged);
      FakeHost f;
      EXPECT_THROW(operation(f), JournalDamaged);
      EXPECT_EQ(ReadFile(film.path), video);
      EXPECT_EQ(Text(journal), damaged);
    }
    EXPECT_THROW(JournaledOperations(film.path), JournalDamaged);
  }
  WriteText(journal, whole);
  EXPECT_EQ(UndoOperations(form, film.path, true), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(film.path), film.original);
}

// Two films of one length that differ in a byte of picture data, each with its journal: the
// journals swapped, neither undo writes a byte, and each names both files.
// A fresh copy of the original put beside the journal of the changed video: the refusal names
// the journal and the video, and says what to do with a journal that is not this video's.
TEST(AJournal, besideAFreshCopyNamesItselfAndTheWayOut) {
  Film film;
  FakeHost form;
  TimeCodesFrom(form, film.path, 2);
  WriteFile(film.path, film.original);
  for (const auto& attempt :
       std::vector<std::function<void()>>{[&] { TimeCodesFrom(form, film.path, 3); },
                                          [&] { UndoOperations(form, film.path, false); }}) {
    const std::string message = MessageOf(attempt);
    EXPECT_NE(message.find(UndoJournal::PathFor(film.path)), std::string::npos) << message;
    EXPECT_NE(message.find(film.path), std::string::npos) << message;
    EXPECT_NE(message.find("別の場所に移す"), std::string::npos) << message;
  }
  EXPECT_EQ(ReadFile(film.path), film.original);
}

TEST(AJournal, isRefusedByAnotherVideoOfTheSameLength) {
  Film a;
  Film b;
  Bytes other = a.original;
  other.back() ^= 0x01;
  b.Reset(other);
  FakeHost form;
  TimeCodesFrom(form, a.path, 2);
  TimeCodesFrom(form, b.path, 2);
  const Bytes a_done = ReadFile(a.path);
  const Bytes b_done = ReadFile(b.path);
  const std::string a_journal = Text(UndoJournal::PathFor(a.path));
  const std::string b_journal = Text(UndoJournal::PathFor(b.path));
  WriteText(UndoJournal::PathFor(a.path), b_journal);
  WriteText(UndoJournal::PathFor(b.path), a_journal);
  for (const Film* film : {&a, &b}) {
    const std::string message = MessageOf([&] { UndoOperations(form, film->path, false); });
    EXPECT_NE(message.find(film->path), std::string::npos) << message;
    EXPECT_NE(message.find(UndoJournal::PathFor(film->path)), std::string::npos) << message;
  }
  EXPECT_THROW(TimeCodesFrom(form, a.path, 3), platform::Error);
  EXPECT_EQ(ReadFile(a.path), a_done);
  EXPECT_EQ(ReadFile(b.path), b_done);
  WriteText(UndoJournal::PathFor(a.path), a_journal);
  WriteText(UndoJournal::PathFor(b.path), b_journal);
  EXPECT_EQ(UndoOperations(form, a.path, false), UndoEnd::kUndone);
  EXPECT_EQ(UndoOperations(form, b.path, false), UndoEnd::kUndone);
  EXPECT_EQ(ReadFile(a.path), a.original);
  EXPECT_EQ(ReadFile(b.path), other);
}

// A record a crash left without "applied" is finished only where each change lies inside a
// header its operation may change, and each byte holds its old value or its new one.
TEST(ARecordCutShort, isFinishedOnlyInsideTheHeadersItsOperationChanges) {
  Film film;
  const Bytes& v = film.original;
  const uint64_t last = v.size() - 1;  // a byte of slice data
  const auto find = [&](uint8_t code) -> uint64_t {
    const Bytes start = {0, 0, 1, code};
    return std::search(v.begin() + 4, v.end(), start.begin(), start.end()) - v.begin();
  };
  const uint64_t gop = find(0xB8);         // the first GOP header
  const uint64_t coding = find(0xB5) + 7;  // the flags of the first picture coding extension
  ASSERT_LT(coding, gop + 40);
  FingerprintBuilder builder;
  builder.Add(v);
  const VideoFingerprint fingerprint = builder.Finish();
  struct Case {
    const char* what;
    std::string operation;
    ByteChange change;
  };
  const auto flip = [&](uint64_t p) {
    return ByteChange{p, v[p], static_cast<uint8_t>(v[p] ^ 0x20)};
  };
  const Case cases[] = {
      {"picture data", "pulldown --to 29.97", flip(last)},
      {"a start code", "pulldown --to 29.97", flip(gop + 3)},
      {"a picture coding extension under time codes", "timecodes", flip(coding)},
      {"no operation of Tolva", "convert", flip(gop + 5)},
  };
  for (const Case& c : cases) {
    for (const bool with_fingerprint : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (with_fingerprint ? "" : ", format 1"));
      const std::optional<VideoFingerprint> after =
          with_fingerprint ? std::optional(fingerprint.Forward({&c.change, 1})) : std::nullopt;
      const std::string journal =
          std::string(with_fingerprint ? "tolva-undo 2\n" : "tolva-undo 1\n") +
          UndoJournal::RecordText({c.operation, v.size(), {c.change}, after});
      film.Reset(v, journal);
      FakeHost form;
      EXPECT_THROW(Pulldown(form, film.path), platform::Error);
      EXPECT_THROW(UndoOperations(form, film.path, false), platform::Error);
      EXPECT_EQ(ReadFile(film.path), v);
      EXPECT_EQ(Text(UndoJournal::PathFor(film.path)), journal);
    }
  }
}

// The honest case: a pulldown cut short before "applied", half its bytes written. The next
// command says it finishes that operation, naming it, before doing its own; undo says it takes
// it back.
TEST(ARecordCutShort, isFinishedOrTakenBackAndTheUserIsTold) {
  Film film;
  FakeHost form;
  Pulldown(form, film.path);
  const Bytes pulled = ReadFile(film.path);
  std::string journal = Text(UndoJournal::PathFor(film.path));
  journal.erase(journal.rfind("applied\n"));
  Bytes half = film.original;
  const auto records = Records(film.path);
  const auto& changes = records[0].second;
  for (size_t k = 0; k < changes.size(); k += 2) half[changes[k].position] = changes[k].new_value;

  film.Reset(half, journal);
  FakeHost next;
  EXPECT_EQ(TimeCodesFrom(next, film.path, 1), JournaledEnd::kDone);
  EXPECT_EQ(next.messages,
            (std::vector<std::string>{"中断されていた操作「pulldown --to 29.97」を最後まで行います",
                                      "終わりました"}));
  EXPECT_EQ(JournaledOperations(film.path),
            (std::vector<std::string>{"timecodes --start 01:00:00:00", "pulldown --to 29.97"}));
  UndoOperations(form, film.path, false);
  EXPECT_EQ(ReadFile(film.path), pulled);

  film.Reset(half, journal);
  FakeHost undo;
  EXPECT_EQ(UndoOperations(undo, film.path, false), UndoEnd::kFinishedInterrupted);
  EXPECT_EQ(undo.messages,
            std::vector<std::string>{"中断されていた操作「pulldown --to 29.97」を元に戻します"});
  EXPECT_EQ(ReadFile(film.path), film.original);
  EXPECT_FALSE(Exists(UndoJournal::PathFor(film.path)));
}

// Another program that appends to the video (the lock binds only those that ask for it) while
// the operation reads or writes: the operation is refused, what it wrote is taken back, and the
// journal keeps no record of it.
TEST(AJournaledOperation, refusesAVideoThatChangesUnderItAndTakesBackWhatItWrote) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows holds the video without sharing: no other program can write to it";
#endif
  class AppendingWindow : public FakeHost {
   public:
    std::function<void()> on_progress;
    void SetProgress(int percent) override {
      FakeHost::SetProgress(percent);
      if (on_progress && status == "書き込み中") std::exchange(on_progress, nullptr)();
    }
  };
  Film film;
  const auto append = [&] { std::ofstream(film.path, std::ios::app | std::ios::binary) << "tail"; };
  Bytes grown = film.original;
  for (const char c : std::string("tail")) grown.push_back(static_cast<uint8_t>(c));

  film.Reset(film.original);
  AppendingWindow form;
  const std::string while_read = MessageOf([&] {
    RunJournaledOperation(
        form, film.path, "timecodes", [&](const StreamReport& report, const StreamLayout& layout) {
          append();
          return PlanTimeCodeRewrite(report, layout,
                                     {DropFrame::kAuto, mpeg::TimeCode{false, 1, 0, 0, 0}});
        });
  });
  EXPECT_NE(while_read.find(std::to_string(film.original.size())), std::string::npos) << while_read;
  EXPECT_EQ(ReadFile(film.path), grown);
  EXPECT_FALSE(Exists(UndoJournal::PathFor(film.path)));

  film.Reset(film.original);
  form.on_progress = append;
  const std::string while_written = MessageOf([&] { Pulldown(form, film.path); });
  EXPECT_NE(while_written.find("元に戻しました"), std::string::npos) << while_written;
  EXPECT_EQ(ReadFile(film.path), grown);
  EXPECT_FALSE(Exists(UndoJournal::PathFor(film.path)));
}

// A plan with two changes at one position would make a record no undo reads back: refused.
TEST(AJournaledOperation, refusesAPlanThatChangesAPositionTwice) {
  Film film;
  FakeHost form;
  const uint8_t byte = film.original[20];
  EXPECT_THROW(RunJournaledOperation(form, film.path, "timecodes",
                                     [&](const StreamReport&, const StreamLayout&) {
                                       return OperationPlan{{{20, byte, 1}, {20, byte, 2}}, "", ""};
                                     }),
               platform::Error);
  EXPECT_EQ(ReadFile(film.path), film.original);
  EXPECT_FALSE(Exists(UndoJournal::PathFor(film.path)));
}

// undo --all that undoes one record and is refused the next says both.
TEST(AnUndoOfAll, thatStopsPartWaySaysWhatItUndid) {
  Film film;
  FakeHost form;
  Pulldown(form, film.path);
  const Bytes pulled = ReadFile(film.path);
  TimeCodesFrom(form, film.path, 1);
  auto records = Records(film.path);
  Remove(UndoJournal::PathFor(film.path));
  {
    // The pulldown's record made another video's.
    UndoJournal journal = UndoJournal::Open(film.path);
    for (auto& [entry, changes] : records) {
      if (entry.number == 1) entry.fingerprint = entry.fingerprint->Moved(0, 0, 1);
      journal.Append({entry.operation, entry.video_size, changes, entry.fingerprint});
      journal.MarkApplied();
    }
  }
  const std::string message = MessageOf([&] { UndoOperations(form, film.path, true); });
  EXPECT_TRUE(message.starts_with("1 個の操作を取り消したあと")) << message;
  EXPECT_EQ(ReadFile(film.path), pulled);
  EXPECT_EQ(JournaledOperations(film.path), std::vector<std::string>{"pulldown --to 29.97"});
}

// A write that fails names its file and says its cause in words; when only the journal's
// "applied" could not be written, the operation did happen, is told as done, and the next
// command completes the journal.
TEST(AFailingWrite, namesItsFileAndCauseAndTellsWhatHappened) {
  using Call = platform::FileCall;
  Film film;
  const std::string journal = UndoJournal::PathFor(film.path);
  const int writes = [&] {
    ScopedFaults counting;
    FakeHost form;
    Pulldown(form, film.path);
    return counting.Calls(Call::kWriteAt);  // the video's runs, then "applied"
  }();
  film.Reset(film.original);
  FakeHost form;
  Pulldown(form, film.path);
  const Bytes pulled = ReadFile(film.path);
  struct Case {
    const char* what;
    Call call;
    int nth;
    int err;
    std::string file;
    std::string cause;
  };
  const Case cases[] = {
      {"the journal's folder read-only", Call::kCreate, 1, kSystemAccessDenied, journal,
       "ファイルへのアクセスが拒否されました"},
      {"the disk full for the journal", Call::kWrite, 1, kSystemDiskFull, journal,
       "ディスクがいっぱいです"},
      {"the disk full for the video", Call::kWriteAt, 1, kSystemDiskFull, film.path,
       "ディスクがいっぱいです"},
      {"the disk full for \"applied\"", Call::kWriteAt, writes, kSystemDiskFull, journal,
       "ディスクがいっぱいです"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    film.Reset(film.original);
    FakeHost f;
    std::string told;
    {
      ScopedFaults faults;
      faults.Fail(c.call, c.nth, c.err);
      try {
        EXPECT_EQ(Pulldown(f, film.path), JournaledEnd::kDone);
        ASSERT_EQ(f.messages.size(), 2u);
        told = f.messages[0];
        EXPECT_EQ(ReadFile(film.path), pulled);
      } catch (const platform::IoError& e) {
        told = e.what();
      }
    }
    EXPECT_NE(told.find(c.file), std::string::npos) << told;
    EXPECT_NE(told.find(c.cause), std::string::npos) << told;
    FakeHost after;
    UndoOperations(after, film.path, true);
    EXPECT_EQ(ReadFile(film.path), film.original);
    EXPECT_FALSE(Exists(journal));
  }
}

// Files past 4 GiB are handled exactly: a GOP whose pictures lie beyond it.
TEST(AJournaledOperation, reachesPicturesPastFourGibibytes) {
  Film film;
  StreamBuilder distant;
  distant.Gop().Picture({}).Picture({.temporal_reference = 1});
  constexpr uint64_t kFar = (uint64_t{1} << 32) + 1000;
  MakeSparse(film.path, kFar + distant.bytes().size());
  PutBytes(film.path, 0, film.original);
  PutBytes(film.path, kFar, distant.bytes());
  FakeHost form;
  ASSERT_EQ(Pulldown(form, film.path), JournaledEnd::kDone);
  {
    const UndoJournal journal = UndoJournal::Open(film.path);
    EXPECT_GT(journal.Changes(journal.records().back()).back().position, kFar);
  }
  const Bytes pulled = GetBytes(film.path, kFar, distant.bytes().size());
  EXPECT_NE(pulled, distant.bytes());
  UndoOperations(form, film.path, false);
  EXPECT_EQ(GetBytes(film.path, kFar, distant.bytes().size()), distant.bytes());
  EXPECT_EQ(GetBytes(film.path, 0, film.original.size()), film.original);
  std::filesystem::remove(film.path);
}

// Every write and flush of the operation, in turn, is where the power fails: the writes not
// yet flushed are lost (all of them, then a random half); undo must then give the original
// back, and the same command the finished change.
enum class Loss { kAll, kRandomHalf };

struct Run {
  std::function<void(FakeHost&)> operation;
  std::function<void(FakeHost&)> then;
};

// The film with every change the journal records written into it, in order.
Bytes Replayed(Bytes video, const std::string& path) {
  const UndoJournal journal = UndoJournal::Open(path);
  for (const JournalEntry& record : journal.records()) {
    for (const ByteChange& change : journal.Changes(record))
      video[change.position] = change.new_value;
  }
  return video;
}

int CountEvents(Film& film, const Bytes& video, const std::optional<std::string>& journal,
                const std::function<void(FakeHost&)>& operation) {
  film.Reset(video, journal);
  FakeHost form;
  platform::PowerCutSimulation counting(0);
  operation(form);
  return counting.Events();
}

void CutAtEveryEvent(Film& film, const Bytes& video, const std::optional<std::string>& journal,
                     const std::function<void(FakeHost&)>& operation,
                     const std::function<void(FakeHost&)>& recovery,
                     const std::vector<Bytes>& allowed, const std::string& what) {
  const int events = CountEvents(film, video, journal, operation);
  ASSERT_GT(events, 3) << what;
  for (int cut = 1; cut <= events; ++cut) {
    for (const Loss loss : {Loss::kAll, Loss::kRandomHalf}) {
      SCOPED_TRACE(what + ", power cut at event " + std::to_string(cut) +
                   (loss == Loss::kAll ? ", every unflushed write lost" : ", half lost"));
      film.Reset(video, journal);
      {
        platform::PowerCutSimulation simulation(cut);
        FakeHost form;
        EXPECT_THROW(operation(form), platform::PowerCut);
        std::mt19937 random(static_cast<unsigned>(cut));
        simulation.LoseUnflushedWrites(
            [&](size_t) { return loss == Loss::kRandomHalf && (random() & 1) != 0; });
      }
      FakeHost form;
      recovery(form);
      const Bytes after = ReadFile(film.path);
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), after) != allowed.end())
          << "a mix: neither the original nor the finished change";
      // And the journal tells how it came from the film: undo can always go back.
      EXPECT_EQ(after, Replayed(film.original, film.path));
    }
  }
}

// The operations and undos, each cut at every event; the finished first operation, which is
// `name` (a pulldown unless told).
Bytes CutEveryOperation(Film& film, const std::function<void(FakeHost&)>& pulldown,
                        const std::function<void(FakeHost&)>& timecodes,
                        const std::string& name = "pulldown") {
  FakeHost form;
  const auto undo = [&](FakeHost& f) { UndoOperations(f, film.path, false); };
  const auto undo_all = [&](FakeHost& f) { UndoOperations(f, film.path, true); };

  // The finished states, and their journals, made without a cut.
  film.Reset(film.original);
  pulldown(form);
  const Bytes pulled = ReadFile(film.path);
  const std::string pulled_journal = Text(UndoJournal::PathFor(film.path));
  timecodes(form);
  const Bytes retimed = ReadFile(film.path);
  const std::string retimed_journal = Text(UndoJournal::PathFor(film.path));

  // The first operation, which creates the journal; the second, which appends to it; an undo.
  CutAtEveryEvent(film, film.original, std::nullopt, pulldown, undo, {film.original},
                  name + ", then undo");
  CutAtEveryEvent(film, film.original, std::nullopt, pulldown, pulldown, {pulled},
                  name + ", then " + name + " again");
  // Undo takes back the newest operation the journal holds: the time codes when their record
  // reached the disk, the pulldown when it did not.
  CutAtEveryEvent(film, pulled, pulled_journal, timecodes, undo, {pulled, film.original},
                  "time codes, then undo");
  CutAtEveryEvent(film, pulled, pulled_journal, timecodes, timecodes, {retimed},
                  "time codes, then the same again");
  // Run again, an undo that had finished but for its last flush takes back the next one.
  CutAtEveryEvent(film, retimed, retimed_journal, undo, undo, {pulled, film.original},
                  "undo, then undo again");
  CutAtEveryEvent(film, retimed, retimed_journal, undo_all, undo_all, {film.original},
                  "undo --all, then again");
  return pulled;
}

TEST(APowerCut, neverLeavesAMixThatUndoOrTheSameCommandCannotMend) {
  Film film;
  CutEveryOperation(
      film, [&](FakeHost& f) { Pulldown(f, film.path); },
      [&](FakeHost& f) { TimeCodesFromTenMinutes(f, film.path); });
}

// The film in a program or a transport stream, a PES packet a picture (its I and P pictures
// are shown as coded: a PTS alone), each PTS on the 23.976 frame grid; and the PTS positions.
// In a transport stream the first packet of each PES packet holds `first` bytes of it at most.
struct Muxed {
  Bytes file;
  std::vector<uint64_t> pts_positions;
};

Muxed Mux(const Bytes& es, bool transport, size_t first = 184) {
  std::vector<size_t> starts{0};
  for (size_t i = 4; i + 3 < es.size(); ++i) {
    if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1 && es[i + 3] == 0) starts.push_back(i);
  }
  starts.erase(starts.begin() + 1);  // the first picture goes with the headers before it
  starts.push_back(es.size());
  Muxed out;
  TransportWriter writer;
  if (transport) {
    writer.Pat();
    writer.Pmt({{0x02, kVideoPid}});
  }
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    const PesFields fields{.pts = 900000 + (k * 3753750 + 500) / 1000};
    const Bytes pes =
        PesPacket(fields, std::span(es).subspan(starts[k], starts[k + 1] - starts[k]));
    if (transport) {
      out.pts_positions.push_back(writer.Pes(kVideoPid, pes, first)[PtsOffset(fields)]);
      continue;
    }
    const Bytes pack = PackHeader(false);
    out.file.insert(out.file.end(), pack.begin(), pack.end());
    if (k == 0) {
      const Bytes system = SystemHeader();
      out.file.insert(out.file.end(), system.begin(), system.end());
    }
    out.pts_positions.push_back(out.file.size() + PtsOffset(fields));
    out.file.insert(out.file.end(), pes.begin(), pes.end());
  }
  if (transport) return {writer.bytes(), out.pts_positions};
  out.file.insert(out.file.end(), std::begin(kProgramEnd), std::end(kProgramEnd));
  return out;
}

// A PTS that a transport packet's end splits cannot be written in place: pulldown is refused
// with nothing written, while time codes, which keep the timestamps, are changed.
TEST(AJournaledOperation, refusesToMoveATimestampThatTwoTransportPacketsHold) {
  Film film;
  film.path = film.dir.File("film.ts");
  film.original = Mux(film.original, true, 11).file;
  film.Reset(film.original);
  FakeHost form;
  JournaledRequest pulldown;
  pulldown.to_code = 4;
  try {
    RunJournaledOperation(form, film.path, OperationText(pulldown), PlannerOf(pulldown));
    ADD_FAILURE() << "pulldown not refused";
  } catch (const platform::Error& e) {
    EXPECT_NE(std::string(e.what()).find("分かれて"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(film.path), film.original);
  EXPECT_FALSE(std::filesystem::exists(UndoJournal::PathFor(film.path)));
  JournaledRequest timecodes;
  timecodes.kind = JournaledKind::kTimeCodes;
  timecodes.time_codes = {DropFrame::kAuto, mpeg::TimeCode{false, 1, 0, 0, 0}};
  EXPECT_EQ(RunJournaledOperation(form, film.path, OperationText(timecodes), PlannerOf(timecodes)),
            JournaledEnd::kDone);
  EXPECT_NE(ReadFile(film.path), film.original);
}

// set in a transport stream whose packets split each sequence header after its aspect ratio byte,
// before the bit rate and VBV buffer: the file is the same stream muxed after set on its own.
TEST(AJournaledOperation, setsHeaderFieldsThatTwoTransportPacketsHold) {
  StreamBuilder two_sequences;
  two_sequences.Sequence(1).Film(1, 6).Sequence(1).Film(1, 6);
  Film film;
  WriteFile(film.path, two_sequences.bytes());
  JournaledRequest request;
  request.kind = JournaledKind::kSetFields;
  request.fields.aspect = DisplayRatio{4, 3};
  request.fields.bit_rate = 120000000;
  request.fields.vbv_kib = 224;
  FakeHost form;
  ASSERT_EQ(RunJournaledOperation(form, film.path, OperationText(request), PlannerOf(request)),
            JournaledEnd::kDone);
  const Bytes set_alone = ReadFile(film.path);
  // The PES header of 14 bytes, then 8 bytes of the sequence header in the first packet.
  constexpr size_t kSplit = 14 + 8;
  const Bytes muxed = Mux(two_sequences.bytes(), true, kSplit).file;
  const std::string path = film.dir.File("film.ts");
  WriteFile(path, muxed);
  ASSERT_EQ(RunJournaledOperation(form, path, OperationText(request), PlannerOf(request)),
            JournaledEnd::kDone);
  EXPECT_EQ(ReadFile(path), Mux(set_alone, true, kSplit).file);
  UndoOperations(form, path, false);
  EXPECT_EQ(ReadFile(path), muxed);
}

// Each operation runs on the stream it names, or on the first video when it names none, whichever
// stream the journal's newest record names.
TEST(AJournaledOperation, runsOnTheStreamItAsksForWhicheverTheNewestRecordNames) {
  Film film;
  film.path = film.dir.File("two.vob");
  Bytes file = PackHeader(false);
  const Bytes system = SystemHeader();
  file.insert(file.end(), system.begin(), system.end());
  for (const uint8_t id : {0xE0, 0xE1}) {
    const Bytes pes = PesPacket({.stream_id = id, .pts = 900000}, film.original);
    file.insert(file.end(), pes.begin(), pes.end());
  }
  file.insert(file.end(), std::begin(kProgramEnd), std::end(kProgramEnd));
  WriteFile(film.path, file);
  const auto set = [&](DisplayRatio aspect, std::optional<uint16_t> stream) {
    JournaledRequest request;
    request.kind = JournaledKind::kSetFields;
    request.fields.aspect = aspect;
    request.stream = stream;
    FakeHost form;
    return RunJournaledOperation(form, film.path, OperationText(request), PlannerOf(request),
                                 request.stream);
  };
  ASSERT_EQ(set({16, 9}, 0xE1), JournaledEnd::kDone);
  ASSERT_EQ(set({1, 1}, std::nullopt), JournaledEnd::kDone);
  EXPECT_THROW(set({221, 100}, 0xE2), platform::Error);  // not in the file
  // The aspect codes of the sequence headers, the first video's, then the second's.
  const Bytes after = ReadFile(film.path);
  std::string codes;
  for (size_t i = 0; i + 7 < after.size(); ++i) {
    if (after[i] == 0 && after[i + 1] == 0 && after[i + 2] == 1 && after[i + 3] == 0xB3) {
      codes += std::to_string(after[i + 7] >> 4);
    }
  }
  EXPECT_EQ(codes, "13");
  FakeHost form;
  UndoOperations(form, film.path, true);
  EXPECT_EQ(ReadFile(film.path), file);
}

// The same cuts on the video of a program and a transport stream, where pulldown moves every PTS
// as well.
TEST(APowerCut, inAContainerNeverLeavesAMixThatUndoOrTheSameCommandCannotMend) {
  for (const bool transport : {false, true}) {
    SCOPED_TRACE(transport ? "transport stream" : "program stream");
    Film film;
    const Muxed muxed = Mux(film.original, transport);
    film.path = film.dir.File(transport ? "film.ts" : "film.vob");
    film.original = muxed.file;
    JournaledRequest pulldown_request;
    pulldown_request.to_code = 4;
    JournaledRequest timecodes_request;
    timecodes_request.kind = JournaledKind::kTimeCodes;
    timecodes_request.time_codes = {DropFrame::kAuto, mpeg::TimeCode{false, 0, 10, 0, 0}};
    const Bytes pulled = CutEveryOperation(
        film,
        [&](FakeHost& f) {
          RunJournaledOperation(f, film.path, OperationText(pulldown_request),
                                PlannerOf(pulldown_request));
        },
        [&](FakeHost& f) {
          RunJournaledOperation(f, film.path, OperationText(timecodes_request),
                                PlannerOf(timecodes_request));
        });
    // The PTS of the second picture moved: the 3 fields before it take longer than 2.
    const uint64_t second = muxed.pts_positions[1];
    EXPECT_NE(Bytes(pulled.begin() + second, pulled.begin() + second + 5),
              Bytes(film.original.begin() + second, film.original.begin() + second + 5));
  }
}

// The same cuts on a set of the aspect ratio, bit rate and VBV buffer, which changes every
// sequence header and extension, in an elementary and a program stream.
TEST(APowerCut, inASetNeverLeavesAMixThatUndoOrTheSameCommandCannotMend) {
  for (const bool program : {false, true}) {
    SCOPED_TRACE(program ? "program stream" : "elementary stream");
    Film film;
    StreamBuilder two_sequences;
    two_sequences.Sequence(1).Film(1, 6).Sequence(1).Film(1, 6);
    film.original = program ? Mux(two_sequences.bytes(), false).file : two_sequences.bytes();
    if (program) film.path = film.dir.File("film.vob");
    JournaledRequest set_request;
    set_request.kind = JournaledKind::kSetFields;
    set_request.fields.aspect = DisplayRatio{16, 9};
    set_request.fields.bit_rate = 120000000;  // over 2^18 units: the extension changes too
    set_request.fields.vbv_kib = 224;
    JournaledRequest timecodes_request;
    timecodes_request.kind = JournaledKind::kTimeCodes;
    timecodes_request.time_codes = {DropFrame::kAuto, mpeg::TimeCode{false, 0, 10, 0, 0}};
    const auto run = [&](const JournaledRequest& request) {
      return [&film, request](FakeHost& f) {
        RunJournaledOperation(f, film.path, OperationText(request), PlannerOf(request));
      };
    };
    const Bytes set = CutEveryOperation(film, run(set_request), run(timecodes_request), "set");
    // Both sequence headers changed: aspect code 3 in byte 7's high nibble.
    size_t headers = 0;
    for (size_t i = 0; i + 7 < set.size(); ++i) {
      if (set[i] == 0 && set[i + 1] == 0 && set[i + 2] == 1 && set[i + 3] == 0xB3) {
        EXPECT_EQ(set[i + 7] >> 4, 3);
        ++headers;
      }
    }
    EXPECT_EQ(headers, 2u);
  }
}

}  // namespace
}  // namespace tolva::test
