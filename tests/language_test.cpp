// The language Tolva speaks, chosen from the locale, and the texts it then shows.
#include <gtest/gtest.h>

#include "analysis/frame_rate_table.h"
#include "platform/errors.h"
#include "text/language.h"
#include "text/translation.h"

namespace tolva::test {
namespace {

constexpr Language ja = Language::kJapanese;
constexpr Language en = Language::kEnglish;

TEST(TheLanguage, followsTolvaLangThenLcAllThenLcMessagesThenLang) {
  struct Case {
    const char* tolva_lang;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language chosen;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, ja},  // nothing set: the program's own language
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", en},  // any other language: English
      {nullptr, nullptr, nullptr, "C", ja},
      {nullptr, nullptr, nullptr, "C.UTF-8", ja},
      {nullptr, nullptr, nullptr, "POSIX", ja},
      {nullptr, nullptr, nullptr, "", ja},                   // empty counts as unset
      {nullptr, nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", en},  // LC_MESSAGES before LANG
      {nullptr, "ja_JP.UTF-8", "en_GB.UTF-8", "en_US", ja},  // LC_ALL before both
      {nullptr, "", "en_GB.UTF-8", "ja_JP", en},             // an empty LC_ALL is passed over
      {nullptr, "C", "en_GB.UTF-8", "en_US", ja},            // LC_ALL=C decides, for Japanese
      {"en", nullptr, nullptr, "ja_JP.UTF-8", en},           // TOLVA_LANG before everything
      {"ja", "en_US.UTF-8", nullptr, nullptr, ja},
      {"fr", nullptr, nullptr, "en_US.UTF-8", en},  // an unknown TOLVA_LANG is passed over
      {"", nullptr, nullptr, "en_US.UTF-8", en},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.tolva_lang ? c.tolva_lang : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
                 << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-"));
    EXPECT_EQ(LanguageOfEnvironment(c.tolva_lang, c.lc_all, c.lc_messages, c.lang), c.chosen);
  }
}

class InEnglish : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = CurrentLanguage();
    SetLanguage(en);
  }
  void TearDown() override { SetLanguage(before_); }

 private:
  Language before_ = ja;
};

TEST_F(InEnglish, everyTextComesFromTheCatalogue) {
  EXPECT_STREQ(Tr("終わりました"), "Done.");
  EXPECT_STREQ(TrIn("info", "フレームレート"), "rate");
  EXPECT_STREQ(Tr("フレームレート"), "Frame rate");  // the same text without the context
  EXPECT_STREQ(platform::IoError(platform::kIoFileNotFound).what(), "File not found");
  EXPECT_STREQ(platform::IoError(28, Format(Tr("I/O エラー (%d)"), {"28"})).what(),
               "I/O error (28)");
  EXPECT_STREQ(platform::FileOpenError("/v/a.m2v").what(), "Cannot open the file /v/a.m2v");
  EXPECT_EQ(RateName(9), "other");
  EXPECT_STREQ(Tr("カタログにない文"), "カタログにない文");  // shown as it is
  SetLanguage(ja);
  EXPECT_STREQ(Tr("終わりました"), "終わりました");
  EXPECT_STREQ(platform::FileOpenError("/v/a.m2v").what(), "ファイル /v/a.m2v は開けません");
}

TEST(AFormat, fillsItsPlaceholdersInOrder) {
  const std::tuple<const char*, std::vector<std::string_view>, std::string> cases[] = {
      {"%sを%sに変換中です", {"29.97fps", "25fps"}, "29.97fpsを25fpsに変換中です"},
      {"I/O エラー (%d)", {"28"}, "I/O エラー (28)"},
      {"100%% %s", {"done"}, "100% done"},
      {"%s and %s", {"one"}, "one and %s"},  // a missing value leaves the placeholder
      {"no placeholder", {"x"}, "no placeholder"},
      {"ends in %", {}, "ends in %"},
  };
  for (const auto& [format, values, text] : cases) {
    std::string result;
    if (values.size() == 2) result = Format(format, {values[0], values[1]});
    if (values.size() == 1) result = Format(format, {values[0]});
    if (values.empty()) result = Format(format, {});
    EXPECT_EQ(result, text) << format;
  }
}

}  // namespace
}  // namespace tolva::test
