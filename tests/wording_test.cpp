// The engine's texts in each front end's wording: the command line's as they have always been,
// the window's naming the controls to choose, with no command, option or bitstream field, in
// Japanese and in English; and the journal's operations named as the window's user chose them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "app/edit_window_layout.h"
#include "conversion/change_frame_rate.h"
#include "conversion/restore.h"
#include "journal/header_field_plan.h"
#include "journal/journal_check.h"
#include "journal/journaled_operation.h"
#include "journal/journaled_request.h"
#include "journal/operation_words.h"
#include "journal/pulldown_plan.h"
#include "operation/advice.h"
#include "platform/errors.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_main_window.h"
#include "tests/support/stream_builder.h"
#include "text/language.h"

namespace tolva::test {
namespace {

// Puts the process's wording and language back as they were at the end of a test.
class Wordings : public ::testing::Test {
 protected:
  void TearDown() override {
    UseWording(Wording::kCommandLine);
    SetLanguage(language_);
  }

 private:
  Language language_ = CurrentLanguage();
};

// The text of a refusal.
std::string Refusal(const std::function<void()>& attempt) {
  try {
    attempt();
  } catch (const platform::Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "not refused";
  return {};
}

// The message of the warning `code` of a report.
std::string WarningText(const StreamReport& report, const std::string& code) {
  for (const auto* warnings : {&report.warnings, &report.field_warnings}) {
    for (const Warning& warning : *warnings) {
      if (warning.code == code) return warning.message;
    }
  }
  ADD_FAILURE() << "no warning " << code;
  return {};
}

// A control of the edit window as a Japanese text names it.
std::string Quoted(const char* caption) { return std::string("「") + caption + "」"; }

// A 23.976fps film of two GOPs in a file of its own.
struct FilmFile {
  FilmFile() {
    StreamBuilder builder;
    builder.Sequence(1).Film(2, 6);
    WriteFile(path, builder.bytes());
  }
  TempDir dir;
  std::string path = dir.File("film.m2v");
};

JournaledEnd PulldownTo29_97(OperationHost& host, const std::string& path) {
  JournaledRequest request;
  request.to_code = 4;
  return RunJournaledOperation(host, path, OperationText(request), PlannerOf(request));
}

JournaledEnd TimeCodesFrom(OperationHost& host, const std::string& path, int minutes) {
  JournaledRequest request;
  request.kind = JournaledKind::kTimeCodes;
  request.time_codes.start = mpeg::TimeCode{false, 0, minutes, 0, 0};
  return RunJournaledOperation(host, path, OperationText(request), PlannerOf(request));
}

void Convert(FakeMainWindow& form, int code) {
  form.ChooseRate(code);
  form.ClearOffsetList();  // as Run does
  ASSERT_EQ(ChangeFrameRate(form, form.current_path), ChangeOutcome::kConverted);
}

// What a window's text must not show: an option, the command-line tool, a bitstream field's
// name; nor, in Japanese, where every word of the window's is Japanese, a command. The paths of
// files in `folder` are left out, as the user named them.
void ExpectWindowWords(const std::string& shown, const std::string& folder, Language language) {
  std::string text;
  for (size_t at = 0; at < shown.size();) {
    const size_t path = std::min(shown.find(folder, at), shown.size());
    text += shown.substr(at, path - at);
    at = std::min(shown.find(' ', path), shown.size());
  }
  EXPECT_EQ(text.find("--"), std::string::npos) << text;
  EXPECT_EQ(text.find("tolva-cli"), std::string::npos) << text;
  EXPECT_FALSE(std::regex_search(text, std::regex("[a-z]+_[a-z_]+"))) << text;
  EXPECT_FALSE(std::regex_search(text, std::regex("\\btimecodes\\b"))) << text;
  if (language == Language::kJapanese) {
    EXPECT_FALSE(std::regex_search(
        text, std::regex("\\b(pulldown|timecodes|set|undo|restore|convert)\\b", std::regex::icase)))
        << text;
  }
}

TEST_F(Wordings, giveEachRefusalAndWarningAWindowFormAndKeepTheCommandLines) {
  StreamBuilder repeating;
  repeating.Sequence(1).Gop().Picture({.top_field_first = true, .repeat_first_field = true});
  StreamBuilder interlaced;
  interlaced.Sequence(1)
      .Gop()
      .Picture({.progressive_frame = false})
      .Picture({.temporal_reference = 1, .progressive_frame = false});
  StreamBuilder film;
  film.Sequence(1).Film(1, 4);
  Bytes extended = film.bytes();
  extended[12 + 9] |= 0x21;  // frame_rate_extension n = 1, d = 1
  StreamBuilder uneven;      // 30fps whose fields imply no rate of the seven
  uneven.Sequence(5).Gop().Picture({.top_field_first = true, .repeat_first_field = true});
  uneven.Picture({}).Picture({});
  StreamBuilder at25;  // its first GOP labelled with picture 29, which 25fps never counts
  at25.Sequence(3).Gop(mpeg::TimeCode{false, 0, 0, 0, 29}).Picture({});
  StreamBuilder mpeg1;
  mpeg1.Sequence(1, false).Gop().Picture({}, false);
  Bytes constrained = mpeg1.bytes();
  constrained[11] |= 0x04;  // constrained_parameters_flag
  // A DVD frame size with an aspect ratio, a bit rate and a VBV buffer that DVDs refuse.
  HeaderFieldOptions over_dvd;
  over_dvd.aspect = DisplayRatio{1, 1};
  over_dvd.bit_rate = 15000000;
  over_dvd.vbv_kib = 300;
  const Analysed at_film = Analyse(film.bytes());
  const Bytes not_dvd =
      Applied(film.bytes(), PlanHeaderFields(at_film.report, at_film.layout, over_dvd));

  // A restore refused for each kind of later journaled change, set up once: a refusal writes
  // nothing, and is asked for again in each wording.
  FilmFile pulled_after;  // converted, then pulled down
  FakeMainWindow first;
  first.current_path = pulled_after.path;
  Convert(first, 3);
  ASSERT_EQ(PulldownTo29_97(first, pulled_after.path), JournaledEnd::kDone);
  FilmFile counted_after;  // converted, then its time codes rewritten
  FakeMainWindow second;
  second.current_path = counted_after.path;
  Convert(second, 3);
  ASSERT_EQ(TimeCodesFrom(second, counted_after.path, 10), JournaledEnd::kDone);
  FilmFile converted_again;  // converted, pulled down, converted again
  FakeMainWindow third;
  third.current_path = converted_again.path;
  Convert(third, 3);
  ASSERT_EQ(PulldownTo29_97(third, converted_again.path), JournaledEnd::kDone);
  Convert(third, 5);

  const auto plan = [](const Bytes& bytes, const PulldownOptions& options) {
    return [bytes, options] {
      const Analysed analysed = Analyse(bytes);
      PlanPulldown(analysed.report, analysed.layout, options);
    };
  };
  const auto refused = [](std::function<void()> attempt) {
    return [attempt] { return Refusal(attempt); };
  };
  struct Case {
    const char* what;
    std::function<std::string()> text;
    const char* command_line;  // a part of the command line's Japanese text, as it always was
    std::string window_ja;     // a part of the window's Japanese text: the control it names
    const char* window_en;
  };
  const Case cases[] = {
      {"fields repeated already", refused(plan(repeating.bytes(), To(4))),
       "先に pulldown --remove で外してください",
       "先に" + Quoted(app::kRemoveCaption) + "で外してください", "with \"Remove pulldown\""},
      {"interlaced pictures", refused(plan(interlaced.bytes(), To(4))),
       "progressive_frame が 0 のピクチャ (インターレース) が 2 枚",
       "インターレースのピクチャが 2 枚", "2 pictures are interlaced"},
      {"the bottom field first where frames repeat",
       refused(plan(film.bytes(), To(7, std::nullopt, false))), "(--bottom-field-first)",
       Quoted(app::kFieldOrderCaption) + "を" + Quoted(app::kTopFirstCaption),
       "Set \"Field order\" to \"Top first\""},
      {"a frame-rate extension", refused(plan(extended, To(4))), "frame_rate_extension が 0",
       "宣言されたフレームレートを拡張で補正している", "corrects its declared frame rate"},
      {"a removal to no rate of the seven", refused([&] {
         const Analysed analysed = Analyse(uneven.bytes());
         PlanPulldownRemoval(analysed.report, analysed.layout, {}, {});
       }),
       "--to で指定してください", "プルダウンを外せません", "cannot be removed"},
      {"a first time code the rate cannot count", refused([&] {
         const Analysed analysed = Analyse(at25.bytes());
         PlanTimeCodeRewrite(analysed.report, analysed.layout, {});
       }),
       "--start で開始タイムコードを指定してください",
       Quoted(app::kStartCaption) + "を指定してください", "give one in \"Start time code\""},
      {"a bit rate over MPEG-1's constrained parameters", refused([&] {
         const Analysed analysed = Analyse(constrained);
         HeaderFieldOptions options;
         options.bit_rate = 1856001;
         PlanHeaderFields(analysed.report, analysed.layout, options);
       }),
       "constrained_parameters_flag を立てています", "MPEG-1 の制約パラメータ",
       "MPEG-1's constrained parameters"},
      {"a journal that no longer fits, with a restore file",
       [&] { return WithRestoreHint("X", converted_again.path); }, "先に restore で戻してください",
       "先にメインウィンドウの「復元」で戻してください", "with \"Restore\" in the main window"},
      {"a restore under a later pulldown", refused([&] { RestoreFrameRate(first); }),
       "「pulldown --to 29.97」が、変換で書き換えた位置",
       "「プルダウンを付ける (29.97fps)」が、変換で書き換えた位置", "with \"Undo last\""},
      {"what to undo before a restore", refused([&] { RestoreFrameRate(first); }),
       "(tolva-cli undo)", Quoted(app::kUndoLastCaption) + "でこの操作とそれより新しい操作",
       "with \"Undo last\""},
      {"a restore under later time codes", refused([&] { RestoreFrameRate(second); }),
       "「timecodes --start 00:10:00:00」は変換のあとの操作",
       "「タイムコードを書き直す (開始 00:10:00:00)」は変換のあとの操作", "with \"Undo last\""},
      {"a restore under a pulldown converted again", refused([&] { RestoreFrameRate(third); }),
       "(tolva-cli convert --rate 29.97)", "29.97fps を選んで「実行」で変換し直し",
       "choose 29.97fps in the main window and press \"Run\""},
      {"the warning of repeated fields",
       [&] { return WarningText(Analyse(repeating.bytes()).report, "pulldown"); },
       "repeat_first_field(プルダウン)", "フィールドを繰り返しています (プルダウン)",
       "repeat fields (pulldown)"},
      {"the warning of a frame-rate extension",
       [&] { return WarningText(Analyse(extended).report, "frame_rate_extension"); },
       "frame_rate_extensionが0ではありません(n=1, d=1)", "拡張で補正されています",
       "corrected by an extension"},
      {"the DVD's aspect ratio", [&] { return WarningText(Analyse(not_dvd).report, "dvd_aspect"); },
       "set --aspect 4:3 か --aspect 16:9 で直せます",
       Quoted(app::kFieldsPageCaption) + "の" + Quoted(app::kAspectCaption) + "を 4:3 か 16:9",
       "setting \"Aspect ratio\" under \"Header\" to 4:3 or 16:9"},
      {"the DVD's bit rate", [&] { return WarningText(Analyse(not_dvd).report, "dvd_bit_rate"); },
       "set --bit-rate 9800k で直せます",
       Quoted(app::kFieldsPageCaption) + "の" + Quoted(app::kBitRateCaption) + "を 9800 に",
       "setting \"Bit rate (kbit/s)\" under \"Header\" to 9800"},
      {"the DVD's VBV buffer", [&] { return WarningText(Analyse(not_dvd).report, "dvd_vbv"); },
       "set --vbv-buffer-size 224 で直せます",
       Quoted(app::kFieldsPageCaption) + "の" + Quoted(app::kVbvCaption) + "を 224 に",
       "setting \"VBV buffer (KiB)\" under \"Header\" to 224"},
      {"an undo's status",
       [] {
         FilmFile film;
         FakeHost host;
         PulldownTo29_97(host, film.path);
         UndoOperations(host, film.path, false);
         return host.status;
       },
       "「pulldown --to 29.97」を取り消しました",
       "「プルダウンを付ける (29.97fps)」を取り消しました", "Undid \"Apply pulldown (29.97fps)\""},
  };
  const std::string folder = std::filesystem::temp_directory_path().generic_string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLanguage(Language::kJapanese);
    UseWording(Wording::kCommandLine);
    const std::string command_line = c.text();
    EXPECT_NE(command_line.find(c.command_line), std::string::npos) << command_line;
    UseWording(Wording::kWindow);
    const std::string window_ja = c.text();
    EXPECT_NE(window_ja.find(c.window_ja), std::string::npos) << window_ja;
    ExpectWindowWords(window_ja, folder, Language::kJapanese);
    SetLanguage(Language::kEnglish);
    const std::string window_en = c.text();
    EXPECT_NE(window_en.find(c.window_en), std::string::npos) << window_en;
    ExpectWindowWords(window_en, folder, Language::kEnglish);
    // The English command line keeps its own words too.
    UseWording(Wording::kCommandLine);
    EXPECT_NE(c.text(), window_en);
  }
}

TEST_F(Wordings, nameEveryOptionOfAJournaledOperationAsTheWindowDoes) {
  const struct {
    const char* journal;
    const char* ja;
    const char* en;
  } cases[] = {
      {"pulldown --to 29.97", "プルダウンを付ける (29.97fps)", "Apply pulldown (29.97fps)"},
      {"pulldown --to 59.94 --from 23.976 --bottom-field-first",
       "プルダウンを付ける (59.94fps、元のフレームレート 23.976fps、フィールド順 ボトムが先)",
       "Apply pulldown (59.94fps, source rate 23.976fps, bottom field first)"},
      {"pulldown --remove", "プルダウンを外す", "Remove pulldown"},
      {"pulldown --remove --to 24 --drop-frame off",
       "プルダウンを外す (宣言するレート 24fps、ドロップフレーム オフ)",
       "Remove pulldown (declaring 24fps, drop-frame off)"},
      {"timecodes --start 01:00:00:00", "タイムコードを書き直す (開始 01:00:00:00)",
       "Rewrite time codes (start 01:00:00:00)"},
      {"timecodes --drop-frame on --stream 0x1011",
       "タイムコードを書き直す (ドロップフレーム オン、映像ストリーム 0x1011)",
       "Rewrite time codes (drop-frame on, video stream 0x1011)"},
      {"set --aspect 16:9 --bit-rate 9800000",
       "ヘッダーを変える (アスペクト比 16:9、ビットレート 9800000 bit/s)",
       "Change header fields (aspect ratio 16:9, bit rate 9800000 bit/s)"},
      {"set --display-size 720x576 --bit-rate variable --vbv-buffer-size 224 --colour 1,1,1 "
       "--stream 0xe0",
       "ヘッダーを変える (表示サイズ 720x576、可変ビットレート、VBV バッファ 224 KiB、"
       "色 bt709/bt709/bt709、映像ストリーム 0xe0)",
       "Change header fields (display size 720x576, variable bit rate, VBV buffer 224 KiB, "
       "colour bt709/bt709/bt709, video stream 0xe0)"},
      // Not a text Tolva writes: an unknown command or option, a value it never spells so, an
      // option the command does not take, options out of their order.
      {"convert --rate 25", "convert --rate 25", "convert --rate 25"},
      {"pulldown --to 29.97 --fast", "pulldown --to 29.97 --fast", "pulldown --to 29.97 --fast"},
      {"pulldown --to 29.970", "pulldown --to 29.970", "pulldown --to 29.970"},
      {"pulldown --to", "pulldown --to", "pulldown --to"},
      {"timecodes --remove", "timecodes --remove", "timecodes --remove"},
      {"set --stream 0xe0 --aspect 4:3", "set --stream 0xe0 --aspect 4:3",
       "set --stream 0xe0 --aspect 4:3"},
      {"pulldown  --remove", "pulldown  --remove", "pulldown  --remove"},
      {"", "", ""},
  };
  // The window's names of its operations are its own captions.
  UseWording(Wording::kWindow);
  for (const Language language : {Language::kJapanese, Language::kEnglish}) {
    SetLanguage(language);
    EXPECT_TRUE(OperationWords("pulldown --to 24").starts_with(Tr(app::kApplyCaption)));
    EXPECT_EQ(OperationWords("pulldown --remove"), Tr(app::kRemoveCaption));
    EXPECT_EQ(OperationWords("timecodes"), Tr(app::kTimeCodesCaption));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.journal);
    SetLanguage(Language::kJapanese);
    UseWording(Wording::kCommandLine);
    EXPECT_EQ(OperationWords(c.journal), c.journal);
    UseWording(Wording::kWindow);
    EXPECT_EQ(OperationWords(c.journal), c.ja);
    SetLanguage(Language::kEnglish);
    EXPECT_EQ(OperationWords(c.journal), c.en);
  }
}

}  // namespace
}  // namespace tolva::test
