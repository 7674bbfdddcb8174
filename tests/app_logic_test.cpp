// What both windows share, with no toolkit: the command line of tolva and tolva.exe, and the
// main window's logic driven through a window that records what the toolkit was asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/edit_form.h"
#include "app/main_form.h"
#include "app/pulldown_summary.h"
#include "app/window_command_line.h"
#include "mpeg/pass_reader.h"
#include "platform/random_access_source.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "text/language.h"
#include "text/version.h"

namespace tolva::test {
namespace {

using app::SlashOptions;
using Action = app::WindowCommandLine::Action;

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(TheWindowCommandLine, answersRefusesOrNamesTheFile) {
  struct Case {
    std::vector<std::string> words;
    SlashOptions slash;
    Action action;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {{}, SlashOptions::kNo, Action::kOpen, std::nullopt},
      {{"a.m2v", "b.m2v"}, SlashOptions::kNo, Action::kOpen, "a.m2v"},
      {{"/video/a.m2v"}, SlashOptions::kNo, Action::kOpen, "/video/a.m2v"},  // a path on Linux
      {{"/x", "a.m2v"}, SlashOptions::kYes, Action::kUsageError, std::nullopt},
      {{"-x", "a.m2v"}, SlashOptions::kNo, Action::kUsageError, std::nullopt},
      {{"-x", "--help"}, SlashOptions::kNo, Action::kHelp, std::nullopt},  // help wins
      {{"a.m2v", "-h"}, SlashOptions::kNo, Action::kHelp, std::nullopt},
      {{"/?"}, SlashOptions::kYes, Action::kHelp, std::nullopt},
      {{"--version"}, SlashOptions::kYes, Action::kVersion, std::nullopt},
      {{"--", "--help", "-x"}, SlashOptions::kNo, Action::kOpen, "--help"},
      {{"-"}, SlashOptions::kNo, Action::kOpen, "-"},
  };
  for (const Case& c : cases) {
    const app::WindowCommandLine parsed = app::ParseWindowCommandLine(c.words, c.slash);
    EXPECT_EQ(parsed.action, c.action) << testing::PrintToString(c.words);
    EXPECT_EQ(parsed.file, c.file) << testing::PrintToString(c.words);
  }
  EXPECT_EQ(app::ParseWindowCommandLine({"--version"}, SlashOptions::kNo).text,
            "tolva " TOLVA_VERSION "\n");
  EXPECT_EQ(app::ParseWindowCommandLine({"-x", "-y"}, SlashOptions::kNo).text,
            "不明なオプション '-x' です");
  EXPECT_TRUE(app::ParseWindowCommandLine({"-h"}, SlashOptions::kNo)
                  .text.starts_with("使い方: tolva [FILE]\n"));
}

// A main window whose toolkit operations are recorded, in order.
class RecordingForm : public app::MainForm {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> panel_texts;  // what the status panels were given, in order
  std::string current_path;
  std::function<void()> on_pump;

  void ShowErrorReport(const std::string& message) override { calls.push_back("error " + message); }
  void SetProgress(int) override {}
  void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
  void ProcessMessages() override {
    if (on_pump) on_pump();
  }
  bool IsCheckOnly() const override { return false; }
  std::string CurrentPath() const override { return current_path; }

 protected:
  void ShowPanelText(int panel, const std::string& text) override {
    panel_texts.push_back(std::to_string(panel) + ": " + text);
  }
  void ShowCurrentFile(const std::string& path) override { current_path = path; }
  bool IsRateButtonChecked(int code) const override { return code == 1; }
  void EnableOperationButtons(bool enabled) override {
    calls.push_back(enabled ? "enable" : "disable");
  }
  void DropQueuedInput() override { calls.push_back("drop queued input"); }
  void FocusOperationButton(app::OperationButton button) override {
    calls.push_back(button == app::OperationButton::kRun ? "focus Run" : "focus Restore");
  }
  void CloseNow() override { calls.push_back("close"); }
};

// One operation at a time: Run and Restore asked for while one runs do nothing; the queued
// input goes while both buttons are still disabled; the focus returns to the starting button;
// a close asked for meanwhile closes the window once the operation's messages are shown.
TEST(TheMainWindowLogic, runsOneOperationAtATimeAndClosesOnlyAfterIt) {
  TempDir dir;
  const std::string video = dir.File("movie.m2v");
  WriteFile(video, SequenceHeader(4));
  RecordingForm form;
  form.current_path = video;
  form.on_pump = [&] {
    form.Dispatch([&] { form.Button2Click(); });
    form.Dispatch([&] { form.Button3Click(); });
    EXPECT_FALSE(form.FormCloseQuery());
  };
  form.Dispatch([&] { form.Button2Click(); });
  EXPECT_EQ(form.calls,
            (std::vector<std::string>{"disable", "message 終わりました", "drop queued input",
                                      "enable", "focus Run", "close"}));
  EXPECT_FALSE(form.IsOperationRunning());
  EXPECT_EQ(form.ListBox1.Count(), 2);  // the old byte and one position
  // Each text once: the runs that did not start cleared nothing.
  EXPECT_EQ(form.panel_texts, (std::vector<std::string>{"0: フレームレート情報取得中",
                                                        "0: 29.97fpsを23.976fpsに変換中です",
                                                        "0: 29.97fpsを23.976fpsに変換しました"}));
  EXPECT_TRUE(form.FormCloseQuery());
}

TEST(TheMainWindowLogic, reportsAnErrorOnceTheButtonsAreBack) {
  TempDir dir;
  RecordingForm form;
  form.current_path = dir.File("missing.m2v");
  form.Dispatch([&] { form.Button2Click(); });
  EXPECT_EQ(form.calls,
            (std::vector<std::string>{"disable", "drop queued input", "enable", "focus Run",
                                      "error ファイル " + form.current_path + " は開けません"}));
  form.calls.clear();
  form.current_path.clear();  // Run without a file starts nothing
  form.Dispatch([&] { form.Button2Click(); });
  EXPECT_TRUE(form.calls.empty());
}

// What the edit window shows of a file, and which operations it offers, each refused choice
// with the planner's own reason.
TEST(ThePulldownSummary, offersWhatTheFileCanTakeAndSaysWhyNotTheRest) {
  const auto summarise = [](const Bytes& bytes, const std::vector<std::string>& journal) {
    const platform::MemorySource source(bytes);
    StreamAnalyser analyser;
    mpeg::ReadPasses(source, {&analyser}, nullptr);
    return app::SummarisePulldown(analyser.Finish(bytes.size()), analyser.layout(), journal);
  };
  StreamBuilder film;
  film.Sequence(1).Film(2, 6);
  const app::PulldownSummary progressive = summarise(film.bytes(), {"timecodes"});
  EXPECT_TRUE(progressive.apply.available) << progressive.apply.reason;
  EXPECT_TRUE(progressive.time_codes.available) << progressive.time_codes.reason;
  EXPECT_EQ(progressive.lines.front(), "宣言されたフレームレート: 23.976fps");
  EXPECT_EQ(progressive.lines.back(), "取り消せる操作: timecodes");

  StreamBuilder telecined;
  telecined.Sequence(4, true, false).Gop();  // field repeats: progressive_sequence 0
  telecined.Picture({.top_field_first = true, .repeat_first_field = true});
  telecined.Picture({.temporal_reference = 1});
  const app::PulldownSummary pulled = summarise(telecined.bytes(), {});
  EXPECT_FALSE(pulled.apply.available);
  EXPECT_NE(pulled.apply.reason.find("--remove"), std::string::npos) << pulled.apply.reason;
  EXPECT_TRUE(pulled.remove.available) << pulled.remove.reason;
  // A conversion's warnings (repeated fields) belong to the main window, not to this summary.
  for (const std::string& line : pulled.lines) {
    EXPECT_EQ(line.find("repeat_first_field"), std::string::npos) << line;
  }

  StreamBuilder mpeg1;
  mpeg1.Sequence(4, false).Gop().Picture({}, false);
  const app::PulldownSummary old = summarise(mpeg1.bytes(), {});
  EXPECT_FALSE(old.apply.available);
  EXPECT_NE(old.apply.reason.find("MPEG-1"), std::string::npos) << old.apply.reason;
  EXPECT_FALSE(old.remove.available);
  EXPECT_TRUE(old.time_codes.available) << old.time_codes.reason;  // MPEG-1 has GOP time codes
}

// The edit window, its toolkit operations recorded; it works on the main window's file.
class RecordingEditForm : public app::EditForm {
 public:
  using EditForm::EditForm;
  app::EditChoices choices;
  std::vector<std::string> calls;
  std::string status;
  std::function<void()> on_pump;
  std::vector<int> selected;  // the rows selected in the list, by id

  // Input the user gave that the window has not handled yet: the next pump hands it to its
  // handlers, and a message box that shows while some waits is closed by it.
  std::vector<std::function<void()>> queued;
  std::function<void(const std::string& status)> on_status;

  void ShowErrorReport(const std::string& message) override { calls.push_back("error " + message); }
  void SetProgress(int) override {}
  void ShowMessage(const std::string& text) override {
    calls.push_back("message " + text);
    if (!queued.empty()) calls.push_back("message closed by queued input");
  }
  void ProcessMessages() override {
    if (on_pump) on_pump();
    for (const std::function<void()>& input : std::exchange(queued, {})) input();
  }
  // Runs a handler as the toolkit would, the choices changed first where a test says so.
  void Click(void (app::EditForm::*handler)()) {
    Dispatch([&] { (this->*handler)(); });
  }
  void Click(const std::function<void()>& handler) { Dispatch(handler); }

 protected:
  app::EditChoices Choices() const override { return choices; }
  std::vector<int> SelectedIds() const override { return selected; }
  void SelectIds(const std::vector<int>& ids) override { selected = ids; }
  void ShowRows(const std::vector<app::FileRow>&) override {}
  void ShowSummary(const std::string&, const std::vector<std::string>&) override {}
  void ShowTimeline(const app::StreamTimeline*) override {}
  void ShowStates(const app::EditControlStates&) override {}
  void ShowStatus(const std::string& text) override {
    if (on_status) on_status(text);
    status = text;
  }
  void DropQueuedInput() override {}
  void QueueRefresh() override { calls.push_back("refresh queued"); }
  void HideNow() override { calls.push_back("hide"); }
  void ShowOrRaise() override { calls.push_back("show or raise"); }
};

app::EditChoices Choose(app::EditOperation operation, int to_code = 4, bool top_field_first = true,
                        const std::string& start = "") {
  app::EditChoices choices;
  choices.operation = operation;
  choices.to_code = to_code;
  choices.top_field_first = top_field_first;
  choices.start = start;
  return choices;
}

// Each operation the window offers changes the file, names itself in the journal as the command
// line would, shows the journal's newest operation, and is undone to the original bytes.
TEST(TheEditWindowLogic, runsEachOperationOnTheMainWindowsFileAndUndoesIt) {
  using Op = app::EditOperation;
  const struct {
    Bytes video;
    app::EditChoices choices;
    const char* journal_text;
  } cases[] = {
      {Film(), Choose(Op::kApply), "pulldown --to 29.97"},
      {Film(), Choose(Op::kApply, 4, false, " 01:00:00:00 "),
       "pulldown --to 29.97 --bottom-field-first --start 01:00:00:00"},
      {Telecined(), Choose(Op::kRemove), "pulldown --remove"},
      {Film(), Choose(Op::kTimeCodes, 4, true, "00:10:00:00"), "timecodes --start 00:10:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.journal_text);
    TempDir dir;
    RecordingForm main;
    main.current_path = dir.File("movie.m2v");
    WriteFile(main.current_path, c.video);
    RecordingEditForm form(main);
    form.choices = c.choices;
    form.FormShow();
    ASSERT_TRUE(form.States().run.available) << form.States().run.reason;
    EXPECT_FALSE(form.States().undo);

    form.Click(&app::EditForm::RunClick);
    EXPECT_NE(ReadFile(main.current_path), c.video);
    EXPECT_EQ(form.calls, std::vector<std::string>{"message 終わりました"});
    EXPECT_EQ(form.SummaryLines().back(), std::string("取り消せる操作: ") + c.journal_text);
    EXPECT_TRUE(form.States().undo);

    form.Click(&app::EditForm::UndoLastClick);
    EXPECT_EQ(ReadFile(main.current_path), c.video);
    EXPECT_FALSE(form.States().undo);
  }
}

TEST(TheEditWindowLogic, undoesEveryOperationAtOnce) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("movie.m2v");
  const Bytes film = Film();
  WriteFile(main.current_path, film);
  RecordingEditForm form(main);
  form.FormShow();
  form.choices = Choose(app::EditOperation::kApply);
  form.Click(&app::EditForm::RunClick);
  form.choices = Choose(app::EditOperation::kTimeCodes, 4, true, "01:00:00;00");
  form.ChoicesChanged();
  form.Click(&app::EditForm::RunClick);
  EXPECT_EQ(form.SummaryLines().end()[-2], "取り消せる操作: timecodes --start 01:00:00:00");
  form.Click(&app::EditForm::UndoAllClick);
  EXPECT_EQ(ReadFile(main.current_path), film);
  EXPECT_FALSE(form.States().undo);
}

// What the file cannot take is refused before a click, with the reason; a click on a refused
// Run writes nothing.
TEST(TheEditWindowLogic, offersOnlyWhatTheFileCanTakeAndSaysWhy) {
  using Op = app::EditOperation;
  StreamBuilder mpeg1;
  mpeg1.Sequence(4, false).Gop().Picture({}, false);
  const struct {
    const char* name;
    std::optional<Bytes> video;  // none: no current file
    app::EditChoices choices;
    bool apply_offered;
    const char* run_reason;
  } cases[] = {
      {"no file", std::nullopt, Choose(Op::kApply), false, "ファイルが選ばれていません"},
      {"MPEG-1", mpeg1.bytes(), Choose(Op::kApply), false, "MPEG-1"},
      {"MPEG-1 has no pulldown to take away", mpeg1.bytes(), Choose(Op::kRemove), false, "MPEG-1"},
      {"telecined already", Telecined(), Choose(Op::kApply), false, "--remove"},
      {"no field to repeat at the film's own rate", Film(), Choose(Op::kApply, 1), true,
       "繰り返すフィールドはありません"},
      {"start not a time code", Film(), Choose(Op::kTimeCodes, 4, true, "1:00"), true,
       "開始タイムコード '1:00' が正しくありません"},
      {"nothing left to change", Film(), Choose(Op::kTimeCodes), true,
       "変更するところはありません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecordingForm main;
    if (c.video) {
      main.current_path = dir.File("movie.m2v");
      WriteFile(main.current_path, *c.video);
    }
    RecordingEditForm form(main);
    form.choices = c.choices;
    form.FormShow();
    EXPECT_EQ(form.States().apply.available, c.apply_offered) << form.States().apply.reason;
    EXPECT_TRUE(form.States().time_codes.available || !c.video) << form.States().time_codes.reason;
    const app::OperationChoice& run = form.States().run;
    EXPECT_FALSE(run.available);
    EXPECT_NE(run.reason.find(c.run_reason), std::string::npos) << run.reason;
    form.Click(&app::EditForm::RunClick);
    if (c.video) {
      EXPECT_EQ(ReadFile(main.current_path), *c.video);
    }
    EXPECT_TRUE(form.calls.empty());
  }

  // A file that cannot be opened is told in the summary and every choice, not in a box.
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("missing.m2v");
  RecordingEditForm form(main);
  form.FormShow();
  const std::string cannot_open = "ファイル " + main.current_path + " は開けません";
  EXPECT_EQ(form.SummaryLines(), std::vector<std::string>{cannot_open});
  EXPECT_EQ(form.States().apply.reason, cannot_open);
  EXPECT_EQ(form.States().run.reason, cannot_open);
  EXPECT_TRUE(form.calls.empty());
}

// The same by clicks: a conversion and its restore in the main window, pulldown in the second,
// then Restore again is refused with the error report and nothing changed.
TEST(TheEditWindowLogic, hasTheMainWindowsRestoreRefusedUnderItsPulldown) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("movie.m2v");
  StreamBuilder film24;
  film24.Sequence(2).Film(2, 6);
  WriteFile(main.current_path, film24.bytes());
  main.Dispatch([&] { main.Button2Click(); });  // to 23.976
  main.Dispatch([&] { main.Button3Click(); });
  ASSERT_EQ(ReadFile(main.current_path), film24.bytes());
  RecordingEditForm form(main);
  form.choices = Choose(app::EditOperation::kApply);
  form.FormShow();
  form.Click(&app::EditForm::RunClick);
  const Bytes pulled = ReadFile(main.current_path);
  ASSERT_NE(pulled, film24.bytes());
  main.calls.clear();
  main.Dispatch([&] { main.Button3Click(); });
  ASSERT_FALSE(main.calls.empty());
  const auto report = std::find_if(main.calls.begin(), main.calls.end(),
                                   [](const std::string& c) { return c.starts_with("error "); });
  ASSERT_NE(report, main.calls.end());
  EXPECT_NE(report->find("pulldown --to 29.97"), std::string::npos) << *report;
  EXPECT_EQ(ReadFile(main.current_path), pulled);
}

// Run in either window waits for the other's operation; a window that changed the file has the
// other read it again; closing the main window meanwhile ends the program after the operation.
TEST(TheEditWindowLogic, runsOneOperationAtATimeAcrossBothWindows) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("movie.m2v");
  const Bytes film = Film();
  WriteFile(main.current_path, film);
  RecordingEditForm form(main);
  form.choices = Choose(app::EditOperation::kApply);
  form.FormShow();
  main.calls.clear();

  form.on_pump = [&] {
    main.Dispatch([&] { main.Button2Click(); });
    main.Dispatch([&] { main.Button3Click(); });
    EXPECT_FALSE(main.FormCloseQuery());
    form.Click(&app::EditForm::RunClick);  // its own Run, again: nothing
  };
  form.Click(&app::EditForm::RunClick);
  form.on_pump = nullptr;
  // Disabled while the pulldown ran (and while the window read the file again), then closed.
  EXPECT_EQ(main.calls.front(), "disable");
  EXPECT_EQ(main.calls.end()[-2], "enable");
  EXPECT_EQ(main.calls.back(), "close");
  EXPECT_EQ(form.calls, std::vector<std::string>{"message 終わりました"});

  // The main window's conversion: the edit window's Run waits, and the file is read again
  // once the conversion is over.
  form.Click(&app::EditForm::UndoLastClick);
  form.calls.clear();
  main.calls.clear();
  main.on_pump = [&] {
    EXPECT_EQ(form.States().run.reason, "ほかの操作が終わるのを待っています");
    EXPECT_FALSE(form.States().undo);
    form.Click(&app::EditForm::RunClick);
  };
  main.Dispatch([&] { main.Button2Click(); });  // to 23.976, the first rate button
  EXPECT_EQ(form.calls, std::vector<std::string>{"refresh queued"});
  // Nothing is offered on what was read before the file changed.
  EXPECT_EQ(form.States().run.reason, "まだ読んでいません");
  form.Click(&app::EditForm::RefreshIfStale);
  EXPECT_TRUE(HasLine(form.SummaryLines(), "宣言されたフレームレート: 23.976fps"));
  EXPECT_TRUE(form.States().run.available) << form.States().run.reason;
}

// The window's own operation is never cut short by closing it: it hides once it has ended.
TEST(TheEditWindowLogic, hidesOnlyAfterItsOperation) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("movie.m2v");
  WriteFile(main.current_path, Film());
  RecordingEditForm form(main);
  form.choices = Choose(app::EditOperation::kApply);
  form.FormShow();
  form.on_pump = [&] { EXPECT_FALSE(form.FormCloseQuery()); };
  form.Click(&app::EditForm::RunClick);
  EXPECT_EQ(form.calls, (std::vector<std::string>{"message 終わりました", "hide"}));
  EXPECT_TRUE(form.FormCloseQuery());
  EXPECT_TRUE(main.FormCloseQuery());
}

// Input that comes while the window writes, an operation's bytes or an undo's, is handled as it
// comes: clicks on every operation button of both windows start nothing, the close waits for
// the end, and a key pressed after the write's last pump (while its bytes are flushed) is
// handled before the message that ends the operation, which only the user's answer closes.
TEST(TheEditWindowLogic, handlesInputDuringItsWritesAndStartsNothingFromIt) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("movie.m2v");
  const Bytes film = Film(80);
  WriteFile(main.current_path, film);
  RecordingEditForm form(main);
  form.choices = Choose(app::EditOperation::kApply);
  const Analysed analysed = Analyse(film);
  const Bytes pulled =
      Applied(film, PlannerOf(app::RequestOf(form.choices))(analysed.report, analysed.layout));

  int pumps_while_writing = 0;
  const auto writing = [&] { return form.status == "書き込み中" || form.status == "取り消し中"; };
  form.on_pump = [&] {
    if (!writing()) return;
    ++pumps_while_writing;
    form.Click(&app::EditForm::RunClick);
    form.Click(&app::EditForm::UndoLastClick);
    form.Click(&app::EditForm::UndoAllClick);
    main.Dispatch([&] { main.Button2Click(); });
    main.Dispatch([&] { main.Button3Click(); });
    EXPECT_FALSE(form.FormCloseQuery());
  };
  form.on_status = [&](const std::string&) {
    if (writing()) form.queued.push_back([&] { EXPECT_FALSE(form.FormCloseQuery()); });
  };
  const struct {
    const char* what;
    void (app::EditForm::*click)();
    const Bytes& after;
  } cases[] = {
      {"run", &app::EditForm::RunClick, pulled},
      {"undo", &app::EditForm::UndoLastClick, film},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form.FormShow();
    form.calls.clear();
    main.calls.clear();
    pumps_while_writing = 0;
    form.Click(c.click);
    EXPECT_GT(pumps_while_writing, 50);
    EXPECT_EQ(ReadFile(main.current_path), c.after);
    EXPECT_EQ(form.calls, (std::vector<std::string>{"message 終わりました", "hide"}));
    EXPECT_EQ(std::ranges::count_if(
                  main.calls, [](const std::string& call) { return call.starts_with("message"); }),
              0);
  }
  EXPECT_FALSE(form.States().undo);  // the one operation, undone
}

// The edit window attaches itself to the main window when it is made: the main window's menu
// item opens it, and a new current file is read when the window is shown, or once it is shown
// again.
TEST(TheEditWindowLogic, isOpenedByTheMainWindowsMenuAndFollowsItsCurrentFile) {
  TempDir dir;
  RecordingForm main;
  main.Dispatch([&] { main.PulldownTimeCodesClick(); });  // no edit window: nothing happens
  EXPECT_TRUE(main.calls.empty());
  RecordingEditForm form(main);
  main.Dispatch([&] { main.PulldownTimeCodesClick(); });
  EXPECT_EQ(form.calls, std::vector<std::string>{"show or raise"});
  form.FormShow();

  const std::string film = dir.File("film.m2v");
  WriteFile(film, Film());
  main.SetCurrentFile(film);
  EXPECT_EQ(main.CurrentPath(), film);
  EXPECT_EQ(form.ShownFile(), film);
  EXPECT_TRUE(HasLine(form.SummaryLines(), "宣言されたフレームレート: 23.976fps"));

  const std::string telecined = dir.File("telecined.m2v");
  WriteFile(telecined, Telecined());
  form.FormHide();
  main.SetCurrentFile(telecined);
  ASSERT_EQ(form.Rows().size(), 2u);  // joins the list; hidden: not read
  EXPECT_TRUE(form.Rows().back().stale);
  form.FormShow();
  EXPECT_EQ(form.ShownFile(), telecined);
  EXPECT_TRUE(HasLine(form.SummaryLines(), "宣言されたフレームレート: 29.97fps"));

  main.SetCurrentFile(dir.File("missing.m2v"));  // told in the summary, not in a box
  EXPECT_EQ(form.SummaryLines().front(), "ファイル " + dir.File("missing.m2v") + " は開けません");
  EXPECT_EQ(form.calls, std::vector<std::string>{"show or raise"});
}

}  // namespace
}  // namespace tolva::test

namespace tolva::test {
namespace {

// A GOP of four pictures in 3:2: top-first repeated, bottom, bottom-first repeated, top.
void AddTelecinedGop(StreamBuilder& stream, const mpeg::TimeCode& time_code) {
  stream.Gop(time_code);
  const bool flags[4][2] = {{true, true}, {false, false}, {false, true}, {true, false}};
  for (int p = 0; p < 4; ++p) {
    stream.Picture({.temporal_reference = p,
                    .coding_type = p == 0 ? 1 : 2,
                    .top_field_first = flags[p][0],
                    .repeat_first_field = flags[p][1]});
  }
}

// What the strip draws follows the pictures' flags, the GOP time codes and the declared rate.
TEST(TheStreamTimeline, drawsStretchesByTheFlagsAndMarksWhereThingsBreak) {
  using K = app::SectionKind;
  using M = app::MarkKind;
  StreamBuilder film;
  film.Sequence(1).Film(2, 6);
  StreamBuilder telecined;
  telecined.Sequence(4, true, false);
  AddTelecinedGop(telecined, {});
  AddTelecinedGop(telecined, {false, 0, 0, 0, 5});  // 4 pictures of 10 fields: 5 frames
  StreamBuilder jumped;
  jumped.Sequence(4, true, false);
  AddTelecinedGop(jumped, {});
  AddTelecinedGop(jumped, {false, 0, 0, 10, 0});
  StreamBuilder broken;  // interlaced, the second picture begins on the field the first ended on
  broken.Sequence(4, true, false).Gop();
  broken.Picture({.progressive_frame = false, .top_field_first = true, .repeat_first_field = true});
  broken.Picture({.temporal_reference = 1, .progressive_frame = false, .top_field_first = true});
  StreamBuilder video;
  video.Sequence(3, true, false).Gop();
  for (int p = 0; p < 3; ++p) {
    video.Picture({.temporal_reference = p, .progressive_frame = false, .top_field_first = true});
  }
  Bytes joined = film.bytes();  // film at 23.976, then 3:2 at 29.97
  joined.insert(joined.end(), telecined.bytes().begin(), telecined.bytes().end());

  const struct {
    const char* name;
    Bytes video;
    std::vector<K> sections;
    std::vector<M> marks_but_gops;
    uint64_t length;
  } cases[] = {
      {"film", film.bytes(), {K::kProgressive}, {}, 24},
      {"3:2 throughout", telecined.bytes(), {K::kRepeatedFields}, {}, 20},
      {"time codes jump", jumped.bytes(), {K::kRepeatedFields}, {M::kTimeCodeJump}, 20},
      {"field order broken", broken.bytes(), {K::kRepeatedFields}, {M::kFieldOrderBreak}, 5},
      {"interlaced video", video.bytes(), {K::kInterlaced}, {}, 6},
      {"film joined to 3:2", joined, {K::kProgressive, K::kRepeatedFields}, {M::kRateChange}, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Analysed analysed = Analyse(c.video);
    const app::StreamTimeline timeline = app::TimelineOf(analysed.report, analysed.layout);
    std::vector<K> sections;
    uint64_t covered = 0;
    for (const app::TimelineSection& s : timeline.sections) {
      sections.push_back(s.kind);
      EXPECT_EQ(s.begin, covered);  // in order, with no gap
      covered = s.end;
    }
    EXPECT_EQ(sections, c.sections);
    EXPECT_EQ(timeline.length, c.length);
    EXPECT_EQ(covered, timeline.length);
    std::vector<M> marks;
    for (const app::TimelineMark& m : timeline.marks) {
      if (m.kind != M::kGop) marks.push_back(m.kind);
    }
    EXPECT_EQ(marks, c.marks_but_gops);
  }
}

TEST(TheStreamTimeline, drawsGopLinesOnlyWhereTheyStayApartAndNamesWhatIsUnderThePointer) {
  StreamBuilder jumped;
  jumped.Sequence(4, true, false);
  AddTelecinedGop(jumped, {});
  AddTelecinedGop(jumped, {false, 0, 0, 10, 0});
  const Analysed analysed = Analyse(jumped.bytes());
  const app::StreamTimeline timeline = app::TimelineOf(analysed.report, analysed.layout);
  const auto lines = [&](int width) {
    std::vector<std::pair<int, bool>> drawn;
    for (const app::TimelineLine& line : app::LayOutTimeline(timeline, width).lines) {
      drawn.emplace_back(line.x, line.full_height);
    }
    return drawn;
  };
  // The second GOP's start at field 10 of 20 is the time code's jump: drawn over the GOP line.
  EXPECT_EQ(lines(200), (std::vector<std::pair<int, bool>>{{100, true}}));
  EXPECT_EQ(lines(4), (std::vector<std::pair<int, bool>>{{2, true}}));
  const app::TimelineDrawing drawing = app::LayOutTimeline(timeline, 200);
  ASSERT_EQ(drawing.rects.size(), 1u);
  EXPECT_EQ(drawing.rects[0].width, 200);
  EXPECT_EQ(drawing.rects[0].colour, app::ColourOf(app::SectionKind::kRepeatedFields));

  const std::string at_jump = app::TimelineCaption(timeline, 10, 1);
  EXPECT_NE(at_jump.find("フィールドを繰り返す"), std::string::npos) << at_jump;
  EXPECT_NE(at_jump.find("タイムコードが飛んでいます: 00:00:00:05 のはずが 00:00:10:00"),
            std::string::npos)
      << at_jump;
  const std::string elsewhere = app::TimelineCaption(timeline, 3, 1);
  EXPECT_EQ(elsewhere.find("タイムコード"), std::string::npos) << elsewhere;
}

Bytes Mpeg1() {
  StreamBuilder mpeg1;
  mpeg1.Sequence(4, false).Gop().Picture({}, false);
  return mpeg1.bytes();
}

// Several files at once: one gauge, one summary at the end naming each refusal, no message per
// file; Undo all on the same selection gives every original back.
TEST(TheEditWindowLogic, runsOnEverySelectedFileAndSumsUpOnce) {
  TempDir dir;
  RecordingForm main;
  RecordingEditForm form(main);
  form.FormShow();
  const std::vector<std::pair<std::string, Bytes>> files{
      {dir.File("a.m2v"), Film()}, {dir.File("b.m2v"), Film()}, {dir.File("c.m2v"), Mpeg1()}};
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files) {
    WriteFile(path, bytes);
    paths.push_back(path);
  }
  form.Click([&] { form.AddFiles(paths); });
  ASSERT_EQ(form.Rows().size(), 3u);
  EXPECT_EQ(form.selected.size(), 3u);
  EXPECT_EQ(form.SummaryLines(), std::vector<std::string>{"3 ファイルを選んでいます"});
  form.choices = Choose(app::EditOperation::kApply);
  form.ChoicesChanged();
  ASSERT_TRUE(form.States().run.available) << form.States().run.reason;
  EXPECT_TRUE(
      form.States().run_note.starts_with("選んだ 3 ファイルのうち 2 ファイルを変更します。c.m2v: "))
      << form.States().run_note;
  // In English the note and the refusal after it are punctuated in English.
  SetLanguage(Language::kEnglish);
  form.ChoicesChanged();
  const std::string english_note = form.States().run_note;
  SetLanguage(Language::kJapanese);
  form.ChoicesChanged();
  EXPECT_TRUE(english_note.starts_with("Of the 3 files selected, 2 will be changed. c.m2v: "))
      << english_note;
  EXPECT_EQ(english_note.find("。"), std::string::npos) << english_note;

  form.Click(&app::EditForm::RunClick);
  ASSERT_EQ(form.calls.size(), 1u);  // one message for the three
  EXPECT_TRUE(form.calls[0].starts_with(
      "message 3 ファイル: 変更 2、変更なし 0、拒否 1、失敗 0\n拒否 c.m2v: "))
      << form.calls[0];
  EXPECT_NE(form.calls[0].find("MPEG-1"), std::string::npos) << form.calls[0];
  EXPECT_EQ(form.status, "3 ファイル: 変更 2、変更なし 0、拒否 1、失敗 0");
  EXPECT_NE(ReadFile(paths[0]), files[0].second);
  EXPECT_NE(ReadFile(paths[1]), files[1].second);
  EXPECT_EQ(ReadFile(paths[2]), files[2].second);
  EXPECT_EQ(form.Rows()[0].columns[static_cast<int>(app::RowColumn::kDeclared)], "29.97fps");
  EXPECT_EQ(form.Rows()[0].columns[static_cast<int>(app::RowColumn::kPlaysAt)], "23.976fps");
  EXPECT_EQ(form.Rows()[0].columns[static_cast<int>(app::RowColumn::kCadence)], "3:2");

  // The header fields, the set operation: MPEG-1 has no display aspect ratio to set.
  form.calls.clear();
  form.choices = Choose(app::EditOperation::kSetFields);
  form.choices.aspect = DisplayRatio{16, 9};
  form.ChoicesChanged();
  ASSERT_TRUE(form.States().run.available) << form.States().run.reason;
  form.Click(&app::EditForm::RunClick);
  ASSERT_EQ(form.calls.size(), 1u);
  EXPECT_TRUE(form.calls[0].starts_with("message 3 ファイル: 変更 2、変更なし 0、拒否 1"))
      << form.calls[0];
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(form.Rows()[i].journal.front(), "set --aspect 16:9");
    EXPECT_EQ(form.Rows()[i].columns[static_cast<int>(app::RowColumn::kAspect)], "16:9");
  }

  form.calls.clear();
  form.Click(&app::EditForm::UndoAllClick);
  ASSERT_EQ(form.calls.size(), 1u);
  EXPECT_TRUE(form.calls[0].starts_with("message 3 ファイル: 変更 2、変更なし 1")) << form.calls[0];
  for (const auto& [path, bytes] : files) EXPECT_EQ(ReadFile(path), bytes) << path;
  EXPECT_FALSE(form.States().undo);
}

// Stop ends the batch after the file it is on; the rest are named as not started.
TEST(TheEditWindowLogic, stopsAfterTheCurrentFile) {
  TempDir dir;
  RecordingForm main;
  RecordingEditForm form(main);
  form.FormShow();
  std::vector<std::string> paths;
  for (const char* name : {"a.m2v", "b.m2v", "c.m2v"}) {
    paths.push_back(dir.File(name));
    WriteFile(paths.back(), Film());
  }
  form.Click([&] { form.AddFiles(paths); });
  form.choices = Choose(app::EditOperation::kApply);
  const std::string late = dir.File("late.m2v");
  WriteFile(late, Film());
  bool stopped = false;
  form.on_pump = [&] {
    if (!stopped && form.States().stop) {
      stopped = true;
      form.Click(&app::EditForm::StopClick);
      form.Click(&app::EditForm::RunClick);  // nothing: the batch holds the slot
      // A file dropped meanwhile joins the list, outside the batch, and is read after it.
      form.Click([&] { form.AddFiles({late}); });
    }
  };
  form.Click(&app::EditForm::RunClick);
  form.on_pump = nullptr;
  ASSERT_EQ(form.LastBatch().size(), 1u);
  EXPECT_NE(ReadFile(paths[0]), Film());
  EXPECT_EQ(ReadFile(paths[1]), Film());
  EXPECT_EQ(ReadFile(paths[2]), Film());
  ASSERT_EQ(form.calls.size(), 1u);
  EXPECT_NE(form.calls[0].find("止めたため 2 ファイルは行っていません"), std::string::npos)
      << form.calls[0];
  EXPECT_FALSE(form.States().stop);
  ASSERT_EQ(form.Rows().size(), 4u);
  EXPECT_FALSE(form.Rows().back().stale);
  EXPECT_EQ(ReadFile(late), Film());
}

// Run is offered only where it changes a file; the header page refuses values it cannot write
// in words of the window.
TEST(TheEditWindowLogic, offersRunOnlyWhereAFileChanges) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("film.m2v");
  WriteFile(main.current_path, Film());
  RecordingEditForm form(main);
  form.FormShow();
  using Op = app::EditOperation;
  const auto fields = [](const char* size, const char* kbps, const char* vbv) {
    app::EditChoices choices = Choose(Op::kSetFields);
    choices.display_size = size;
    choices.bit_rate_kbps = kbps;
    choices.vbv_kib = vbv;
    return choices;
  };
  const struct {
    const char* name;
    app::EditChoices choices;
    const char* reason;  // empty: offered
  } cases[] = {
      {"nothing chosen", fields("", "", ""), "変える項目を選んでください"},
      {"display size without the extension to hold it", fields("720x480", "", ""),
       "シーケンスディスプレイ拡張がありません"},
      {"bad display size", fields("720", "", ""), "表示サイズ '720' が正しくありません"},
      {"bit rate", fields("", "9800", ""), ""},
      {"bit rate not a number", fields("", "9.8M", ""), "ビットレート '9.8M' が正しくありません"},
      {"VBV", fields("", "", "224"), ""},
      {"VBV not a number", fields("", "", "-1"), "VBV バッファ '-1' が正しくありません"},
      {"VBV beyond the field: the planner's reason", fields("", "", "524288"),
       "フィールドに入りません (2 から 524286 KiB まで)"},
      {"pulldown to the film's own rate", Choose(Op::kApply, 1), "繰り返すフィールドはありません"},
      {"nothing to remove", Choose(Op::kRemove), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form.choices = c.choices;
    form.ChoicesChanged();
    const app::OperationChoice& run = form.States().run;
    if (*c.reason == '\0') {
      if (c.choices.operation == Op::kRemove) {
        EXPECT_FALSE(run.available);  // a film repeats nothing: the operation itself is greyed
        EXPECT_FALSE(form.States().remove.available);
      } else {
        EXPECT_TRUE(run.available) << run.reason;
        EXPECT_TRUE(form.States().field_options);
      }
    } else {
      EXPECT_FALSE(run.available);
      EXPECT_NE(run.reason.find(c.reason), std::string::npos) << run.reason;
    }
  }
}

}  // namespace
}  // namespace tolva::test

namespace tolva::test {
namespace {

// A dropped folder gives its videos, its subfolders' too; one with none stays as a row that
// says why, and nothing is read twice.
TEST(TheEditWindowLogic, takesTheVideosOfADroppedFolder) {
  TempDir dir;
  const std::string season = dir.File("season");
  const std::string empty = dir.File("empty");
  std::filesystem::create_directories(season + "/VIDEO_TS");
  std::filesystem::create_directories(empty);
  WriteFile(season + "/b.m2v", Film());
  WriteFile(season + "/a.MPG", Film());
  WriteFile(season + "/notes.txt", Bytes{'x'});
  WriteFile(season + "/VIDEO_TS/VTS_01_1.VOB", Film());
  RecordingForm main;
  RecordingEditForm form(main);
  form.FormShow();
  form.Click([&] { form.AddFiles({season, empty, season + "/b.m2v"}); });
  std::vector<std::string> names;
  for (const app::FileRow& row : form.Rows()) names.push_back(app::FileNameOf(row.path));
  // The folder's own files first, then its subfolders'; the file named again taken once.
  EXPECT_EQ(names, (std::vector<std::string>{"a.MPG", "b.m2v", "VTS_01_1.VOB", "empty"}));
  ASSERT_EQ(form.Rows().size(), 4u);
  EXPECT_TRUE(form.Rows()[0].unreadable.empty()) << form.Rows()[0].unreadable;
  EXPECT_NE(form.Rows()[3].unreadable.find("empty"), std::string::npos)
      << form.Rows()[3].unreadable;
  EXPECT_TRUE(form.calls.empty());  // told in the row, not in a box
}

}  // namespace
}  // namespace tolva::test

namespace tolva::test {
namespace {

// The status line tells what became of the last operation, and nothing stale: a new file read
// clears it, a refused undo says why rather than what it was doing.
TEST(TheEditWindowLogic, keepsTheStatusLineTrueToWhatHappened) {
  TempDir dir;
  RecordingForm main;
  main.current_path = dir.File("film.m2v");
  WriteFile(main.current_path, Film());
  RecordingEditForm form(main);
  form.choices = Choose(app::EditOperation::kApply);
  form.FormShow();
  form.Click(&app::EditForm::RunClick);
  EXPECT_NE(form.status.find("29.97fps"), std::string::npos) << form.status;

  // Another program writes over the changed header: the undo is refused, and the status line
  // says why.
  WriteFile(main.current_path, Film());
  form.Click(&app::EditForm::UndoLastClick);
  EXPECT_EQ(form.status.find("取り消し中"), std::string::npos) << form.status;
  EXPECT_FALSE(form.status.empty());
  ASSERT_FALSE(form.calls.empty());
  EXPECT_TRUE(form.calls.back().starts_with("error ")) << form.calls.back();

  // The main window's file changes: the line no longer speaks of the other file.
  const std::string other = dir.File("other.m2v");
  WriteFile(other, Film());
  main.SetCurrentFile(other);
  EXPECT_EQ(form.status, "");
  EXPECT_EQ(form.ShownFile(), other);
}

}  // namespace
}  // namespace tolva::test
