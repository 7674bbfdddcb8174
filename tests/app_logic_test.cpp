// What both windows share, with no toolkit: the command line of tolva and tolva.exe, and the
// main window's logic driven through a window that records what the toolkit was asked to do.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/pulldown_summary.h"
#include "app/window_command_line.h"
#include "mpeg/pass_reader.h"
#include "platform/random_access_source.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "text/version.h"

namespace tolva::test {
namespace {

using app::SlashOptions;
using Action = app::WindowCommandLine::Action;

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

// What the pulldown window shows of a file, and which operations it offers, each refused choice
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

  StreamBuilder mpeg1;
  mpeg1.Sequence(4, false).Gop().Picture({}, false);
  const app::PulldownSummary old = summarise(mpeg1.bytes(), {});
  EXPECT_FALSE(old.apply.available);
  EXPECT_NE(old.apply.reason.find("MPEG-1"), std::string::npos) << old.apply.reason;
  EXPECT_FALSE(old.remove.available);
  EXPECT_TRUE(old.time_codes.available) << old.time_codes.reason;  // MPEG-1 has GOP time codes
}

}  // namespace
}  // namespace tolva::test
