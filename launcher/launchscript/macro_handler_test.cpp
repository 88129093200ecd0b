#include "launchscript/macro_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/launcher_exception.h"

namespace {

using Values = std::map<std::string, std::string>;

// Replaces a macro by the value its name maps to; unknown names vanish.
class MapMacros : public MacroHandler {
public:
    explicit MapMacros(Values values) : m_values(std::move(values)) {}

    void processMacro(SString& text, char, unsigned start, unsigned& end) const override {
        std::string name = text.substr(start + 1, end - start - 1).str();
        auto it = m_values.find(name);
        SString value(it == m_values.end() ? "" : it->second.c_str());
        text.replace(start, end - start + 1, value);
        end = start + value.length();
        ++calls;
    }

    mutable int calls = 0;

private:
    Values m_values;
};

struct ResolveCase {
    const char* comment;
    const char* text;
    const char* expected;
};

class MacroHandlerTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(MacroHandlerTest, ResolvesText) {
    MapMacros macros(Values{{"A", "alpha"}, {"B", "#A#"}, {"E", ""}, {"LOOP2", "x#A#"}, {"D", "##"}});
    const ResolveCase& c = GetParam();
    EXPECT_EQ(macros.resolve(c.text, '#').str(), c.expected) << c.comment;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroHandlerTest,
    ::testing::Values(
        // A plain text passes unchanged.
        ResolveCase{"no macro", "plain text", "plain text"},
        // The empty text has nothing to scan.
        ResolveCase{"empty", "", ""},
        // One macro in the middle.
        ResolveCase{"one macro", "x#A#y", "xalphay"},
        // Two macros next to each other.
        ResolveCase{"adjacent macros", "#A##A#", "alphaalpha"},
        // An unknown name expands to nothing (the subclass decides).
        ResolveCase{"unknown name", "a#b#c", "ac"},
        // A lone delimiter is left in place.
        ResolveCase{"lone delimiter", "a#b", "a#b"},
        // A delimiter in the last two characters cannot open a macro.
        ResolveCase{"delimiter near the end", "abc#d", "abc#d"},
        // A doubled delimiter with no later delimiter becomes one.
        ResolveCase{"doubled delimiter", "50## off", "50# off"},
        // Three delimiters in a row are a macro named by the middle one.
        ResolveCase{"tripled delimiter", "a###", "a"},
        // Of four, the first three are that macro; the fourth stays alone.
        ResolveCase{"quadrupled delimiter", "a####", "a#"},
        // A doubled delimiter followed by another one opens a macro "#x" named "#x".
        ResolveCase{"doubled delimiter before a macro", "##x#A#", "A#"},
        // A replacement holding a macro is expanded again from the same place.
        ResolveCase{"replacement rescanned", "[#B#]", "[alpha]"},
        // A replacement that is empty leaves the text closed up.
        ResolveCase{"empty replacement", "a#E#b", "ab"},
        // A replacement that brings a macro in front of more text.
        ResolveCase{"replacement with a macro and text", "#LOOP2#!", "xalpha!"},
        // A text of just a doubled delimiter.
        ResolveCase{"only two characters", "##", "#"},
        // A doubled delimiter brought in by a replacement is reduced too.
        ResolveCase{"doubled delimiter from a replacement", "#D#", "#"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return "Case" + std::to_string(info.index); });

TEST(MacroHandler, ResolveLeavesTheGivenTextAlone) {
    MapMacros macros(Values{{"A", "alpha"}});
    SString text("#A#");
    EXPECT_EQ(macros.resolve(text, '#'), "alpha");
    EXPECT_EQ(text, "#A#");
}

TEST(MacroHandler, OnlyTheGivenDelimiterOpensMacros) {
    MapMacros macros(Values{{"A", "alpha"}});
    EXPECT_EQ(macros.resolve("%A% #A# @A@", '@'), "%A% #A# alpha");
}

TEST(MacroHandler, MacroReproducingItselfStopsAtTheBound) {
    MapMacros macros(Values{{"SELF", "#SELF#"}});
    try {
        macros.resolve("go #SELF# now", '#');
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Launch script error: Macro expansion does not end: more than 10000 macros "
                                     "expanded, a macro keeps reproducing itself (near character 3).");
    }
    EXPECT_EQ(macros.calls, static_cast<int>(MacroHandler::maxExpansions));
}

TEST(MacroHandler, GrowingSelfReferenceStopsAtTheBound) {
    // Each expansion puts one more character in front of the macro.
    MapMacros macros(Values{{"GROW", "a#GROW#"}});
    try {
        macros.resolve("#GROW#", '#');
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Launch script error: Macro expansion does not end: more than 10000 macros "
                                     "expanded, a macro keeps reproducing itself (near character 10000).");
    }
}

TEST(MacroHandler, SelfReferenceWithALongValueStopsAtTheLengthBound) {
    // Each expansion moves the whole rest of the text: bounded by count alone,
    // 10000 expansions of a 4000-byte value would move about 200 GB.
    MapMacros macros(Values{{"GROW", "#GROW#" + std::string(4000, 'a')}});
    try {
        macros.resolve("#GROW#", '#');
        FAIL() << "expected an error";
    } catch (const LauncherException& e) {
        EXPECT_EQ(e.message().str(), "Launch script error: Macro expansion does not end: the text grew past 262144 "
                                     "bytes, a macro keeps reproducing itself (near character 0).");
    }
    // 6 + 65 * 4000 bytes are within the bound, 6 + 66 * 4000 are not.
    EXPECT_EQ(macros.calls, 66);
}

TEST(MacroHandler, ExpansionsMayGrowTheTextUpToTheLengthBound) {
    MapMacros macros(Values{{"K", std::string(1024, 'k')}});
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += "#K#";
    EXPECT_EQ(macros.resolve(text.c_str(), '#').str(), std::string(MacroHandler::maxTextLength, 'k'));
}

TEST(MacroHandler, TemplateLongerThanTheLengthBoundStillExpands) {
    MapMacros macros(Values{{"A", "alpha"}});
    std::string text(MacroHandler::maxTextLength + 100, 'x');
    EXPECT_EQ(macros.resolve((text + "#A#").c_str(), '#').str(), text + "alpha");
}

TEST(MacroHandler, ManyDistinctMacrosUpToTheBoundExpand) {
    MapMacros macros(Values{{"A", "a"}});
    std::string text;
    for (unsigned i = 0; i < MacroHandler::maxExpansions; ++i)
        text += "#A#";
    EXPECT_EQ(macros.resolve(text.c_str(), '#').str(), std::string(MacroHandler::maxExpansions, 'a'));
}

} // namespace
