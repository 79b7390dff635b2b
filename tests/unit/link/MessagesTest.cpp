/*
 * Checks the link message catalogue. Request builders must join a keyword and their fields with
 * FieldSep and SubSep, byte for byte. CutReply must split a reply on FieldSep, but only where a
 * GBK character starts. ReplyFields must read missing fields as empty strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Messages.h"
#include "text/GbkText.h"

namespace qarnis::link {
namespace {

// A std::string copy, so that string literals in the cases can be joined with operator+.
const std::string FS(FieldSep);

TEST(Catalogue, SeparatorsAreTheirExactBytes) {
  EXPECT_EQ(FieldSep, "\xA3\xAC\xA3\xAC\xA3\xAC\xA3\xAC\xA3\xAC");
  // Ties the ten bytes to five full-width commas converted to GBK, so the separator and the text
  // conversion agree.
  EXPECT_EQ(FieldSep, text::Utf8ToGbk("，，，，，"));
  EXPECT_EQ(SubSep, "|||||");
}

TEST(Catalogue, RequestsAreJoinedExactlyAsTyped) {
  struct Case {
    std::string built, expected;
  };
  const std::string acc = text::Utf8ToGbk("张伟");
  // Fields are not escaped: a SubSep inside "a|||||b" comes out unchanged. The mode picks which of
  // email and mobile go out. EmailAndMobile puts the new password before the mobile, MobileOnly
  // puts it after. None builds an empty string.
  const std::vector<Case> cases = {
      {LoginRequest("mossfield4", "pw"), "QARNYongHuDengLu" + FS + "mossfield4|||||pw"},
      {LoginRequest(acc, " p w "), "QARNYongHuDengLu" + FS + acc + "||||| p w "},
      {LoginRequest("a|||||b", "c"), "QARNYongHuDengLu" + FS + "a|||||b|||||c"},
      {KeepAliveRequest(), "cs"},
      {RegistrationRequest("u", "p", "e@x", "139"), "QARNZhuCeDeZhangHao" + FS + "u|||||p|||||e@x|||||139"},
      {PasswordChangeRequest(PasswordChangeMode::EmailAndMobile, "u", "e@x", "139", "np"),
       "QARNXiuGaiMiMa" + FS + "u|||||e@x|||||np|||||139"},
      {PasswordChangeRequest(PasswordChangeMode::EmailOnly, "u", "e@x", "139", "np"),
       "QARNXiuGaiMiMa" + FS + "u|||||e@x|||||np"},
      {PasswordChangeRequest(PasswordChangeMode::MobileOnly, "u", "e@x", "139", "np"),
       "QARNXiuGaiMiMa" + FS + "u|||||139|||||np"},
      {PasswordChangeByEmailAndMobile("u", "e", "n", "m"), "QARNXiuGaiMiMa" + FS + "u|||||e|||||n|||||m"},
      {PasswordChangeByEmail("u", "e", "n"), "QARNXiuGaiMiMa" + FS + "u|||||e|||||n"},
      {PasswordChangeByMobile("u", "m", "n"), "QARNXiuGaiMiMa" + FS + "u|||||m|||||n"},
      {PasswordChangeRequest(PasswordChangeMode::None, "u", "e", "m", "n"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(Catalogue, CutReplyFollowsTheSplitRule) {
  struct Case {
    const char* name;
    std::string text;
    bool hadSeparator;
    std::vector<std::string> fields;
  };
  const std::string comma = "\xA3\xAC";
  const std::string chinese = text::Utf8ToGbk("推介");
  // A trailing separator adds no empty field, but a leading one gives an empty field 0. With six
  // commas the separator matches first, and the sixth comma starts the next field.
  const std::vector<Case> cases = {
      {"whole text", "QARNYiJingDengLuLeNo", false, {"QARNYiJingDengLuLeNo"}},
      {"empty", "", false, {}},
      {"adjacent separators", "SouCiDengLu" + FS + "A" + FS + FS + "C", true, {"SouCiDengLu", "A", "", "C"}},
      {"trailing separator adds nothing", "LiShiGongGao" + FS, true, {"LiShiGongGao"}},
      {"separator first gives empty field 0", FS + "x", true, {"", "x"}},
      {"six commas: one separator and a comma", "K" + FS + comma + "v", true, {"K", comma + "v"}},
      {"Chinese field kept as bytes", "ShuJuTuiSong" + FS + chinese, true, {"ShuJuTuiSong", chinese}},
      // A3 inside a two-byte character must not start a separator: B0 A3 is one character.
      {"separator only on a character boundary",
       "K\xB0" + FS.substr(0, 9),
       false,
       {"K\xB0" + FS.substr(0, 9)}},
  };
  // The case name goes to the output so a failure shows which case broke.
  for (const Case& c : cases) {
    const ReplyFields f = CutReply(c.text);
    EXPECT_EQ(f.HadSeparator(), c.hadSeparator) << c.name;
    EXPECT_EQ(f.All(), c.fields) << c.name;
  }
}

// Indexing past Count, with [] or Field, returns an empty string instead of failing.
TEST(Catalogue, MissingFieldsReadEmpty) {
  const ReplyFields f = CutReply("LiShiGongGao" + FS);
  EXPECT_EQ(f.Count(), 1u);
  EXPECT_EQ(f[1], "");
  EXPECT_EQ(f.Field(40), "");
  EXPECT_EQ(ReplyFields().Keyword(), "");
}

}  // namespace
}  // namespace qarnis::link
