#include "scene/global_settings.h"
#include "scene/variable.h"
#include "platform/win32/crt_files.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

using scenetest::LogCapture;
using scenetest::TextFile;

namespace {

QVariableClass Variable(const char* value)
{
    QVariableClass v;
    v.Set(value);
    return v;
}

}  // namespace

// Set decides the type from the upper-cased text: TRUE and FALSE are booleans, digits only
// (the empty text too) an integer, anything else a text stored upper-cased.
TEST(QVariableClass, SetTakesTheTypeFromTheText)
{
    struct Case { const char* text; int type; int value; const char* stored; };
    const Case cases[] = {
        {"true", QVariableClass::TYPE_BOOL, 1, ""},
        {"False", QVariableClass::TYPE_BOOL, 0, ""},
        {"007", QVariableClass::TYPE_INT, 7, ""},
        {"", QVariableClass::TYPE_INT, 0, ""},
        {"-5", QVariableClass::TYPE_TEXT, 0, "-5"},
        {"Intro", QVariableClass::TYPE_TEXT, 0, "INTRO"},
        {"99999999999", QVariableClass::TYPE_INT, 2147483647, ""},  // held to the range of int
    };
    for (const Case& c : cases) {
        QVariableClass v = Variable(c.text);
        EXPECT_EQ(v.Type, c.type) << c.text;
        EXPECT_EQ(v.Value, c.value) << c.text;
        EXPECT_EQ(v.TextValue, c.stored) << c.text;
    }
}

TEST(QVariableClass, ANewVariableIsTheBooleanFalseNamedZero)
{
    QVariableClass v;
    EXPECT_EQ(v.Name, "0");
    EXPECT_EQ(v.Type, QVariableClass::TYPE_BOOL);
    EXPECT_EQ(v.Value, 0);
}

// The operations take constant texts: what the caller passes is left as it was.
TEST(QVariableClass, LeavesTheCallersTextAlone)
{
    char text[] = "intro";
    QVariableClass v;
    v.Set(text);
    EXPECT_EQ(v.Equals(text), 1);
    EXPECT_STREQ(text, "intro");
}

TEST(QVariableClass, TextsLongerThanTheirLimitsAreCutAndLogged)
{
    LogCapture log;
    QVariableClass v;
    v.SetName("A_name_of_twenty_five_chr");
    v.Set("abcdefghijklmnopqrstuvwxyz0");
    EXPECT_EQ(v.Name, "A_name_of_twenty_five_ch");
    EXPECT_EQ(v.TextValue, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(log.Lines().size(), 2u);
    v.Set("abcdefghijklmnopqrstuvwxyz");  // 26: kept whole
    EXPECT_EQ(v.TextValue, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(QVariableClass, EqualsComparesOnlyWithinTheType)
{
    struct Case { const char* value; const char* argument; int expected; };
    const Case cases[] = {
        {"INTRO", "intro", 1}, {"FALSE", "0", 0}, {"0", "", 1},   {"5", "TRUE", 0},
        {"TRUE", "true", 1},   {"FALSE", "FALSE", 1}, {"TRUE", "1", 0}, {"12", "12", 1},
        {"12", "012", 1},      {"Intro", "Intro2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Variable(c.value).Equals(c.argument), c.expected) << c.value << " == " << c.argument;
}

// Only an integer compares, and only with a number: a value that is not 0, or a text that
// begins with '0'; the number is read as the C library reads it, sign included.
TEST(QVariableClass, IsGreaterAndIsLessCompareIntegersWithNumbers)
{
    struct Case { const char* value; const char* argument; int greater; int less; };
    const Case cases[] = {
        {"1", "0", 1, 0},    {"0", "-1", 1, 0},   {"7", "abc", 0, 0}, {"7", "", 0, 0},
        {"6", "5abc", 1, 0}, {"TRUE", "0", 0, 0}, {"TEXT", "1", 0, 0}, {"3", "3", 0, 0},
        {"3", "10", 0, 1},   {"0", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Variable(c.value).IsGreater(c.argument), c.greater) << c.value << " > " << c.argument;
        EXPECT_EQ(Variable(c.value).IsLess(c.argument), c.less) << c.value << " < " << c.argument;
    }
}

TEST(QVariableArrayClass, GetVariableByNameFindsTheFirstWithoutRegardToCase)
{
    QVariableArrayClass list;
    for (const char* name : {"Door", "Count", "door"}) {
        auto* v = new QVariableClass;
        v->SetName(name);
        list.Add(v);
    }
    EXPECT_EQ(list.GetVariableByName("DOOR"), list[0]);
    EXPECT_EQ(list.GetVariableByName("count"), list[1]);
    EXPECT_EQ(list.GetVariableByName("Missing"), nullptr);
}

// Names are found through an index: it must follow the list as it changes, keep the first of
// namesakes, and compare whole names (no prefix, no cut).
TEST(QVariableArrayClass, GetVariableByNameFollowsTheListAsItChanges)
{
    QVariableArrayClass list;
    auto add = [&](const char* name) {
        auto* v = new QVariableClass;
        v->SetName(name);
        list.Add(v);
        return v;
    };
    QVariableClass* a = add("Alpha");
    EXPECT_EQ(list.GetVariableByName("alpha"), a);
    EXPECT_EQ(list.GetVariableByName("Alph"), nullptr);
    EXPECT_EQ(list.GetVariableByName("AlphaX"), nullptr);
    EXPECT_EQ(list.GetVariableByName(""), nullptr);
    list.Add(nullptr);  // an empty slot is passed over
    QVariableClass* b = add("Beta");
    EXPECT_EQ(list.GetVariableByName("BETA"), b);
    QVariableClass* secondAlpha = add("ALPHA");
    EXPECT_EQ(list.GetVariableByName("Alpha"), a);
    list.DeleteElem(0);
    EXPECT_EQ(list.GetVariableByName("alpha"), secondAlpha);

    // Emptied and filled again with as many: the new variables are found, in their order.
    list.Clear();
    QVariableClass* beta = add("beta");
    add("Gamma");
    add("Beta");
    EXPECT_EQ(list.GetVariableByName("Beta"), beta);
    EXPECT_EQ(list.GetVariableByName("Alpha"), nullptr);
    // A name given after the variable was listed is the name it is found by.
    beta->SetName("Delta");
    EXPECT_EQ(list.GetVariableByName("delta"), beta);
    EXPECT_EQ(list.GetVariableByName("beta"), list[2]);
}

// The fixture of "GlobalSettings.def" with its quirks: blanks vanish, comments are cut
// first, a final ';' is dropped, lines without '%' are ignored.
TEST(QGlobalSetingsClass, InitDeclaresTheVariablesOfTheFile)
{
    TempDir dir;
    WriteWholeFile(dir / "GlobalSettings.def",
                   "// comment line\r\n"
                   "%Door_Open = FALSE ;     // Door_Open, bool 0\r\n"
                   "%Counter=3;              // int 3\r\n"
                   "%Music=Intro;            // text \"INTRO\"\r\n"
                   "%Neg=-5;                 // text \"-5\"\r\n"
                   "%Empty=;                 // int 0\r\n"
                   "%ISLOADLISTEMPTY=TRUE;\r\n"
                   "junk line                // ignored (no '%')\r\n"
                   "%No Semicolon = 4\r\n"
                   "%Counter=9;\r\n"
                   "%NoValue\r\n");
    LogCapture log;
    QGlobalSetingsClass globals;
    globals.Init((dir / "GlobalSettings.def").c_str());
    struct Expected { const char* name; int type; int value; const char* text; };
    const Expected expected[] = {
        {"Door_Open", 2, 0, ""}, {"Counter", 1, 3, ""},         {"Music", 4, 0, "INTRO"},
        {"Neg", 4, 0, "-5"},     {"Empty", 1, 0, ""},           {"ISLOADLISTEMPTY", 2, 1, ""},
        {"NoSemicolon", 1, 4, ""}, {"Counter", 1, 9, ""},
    };
    ASSERT_EQ(globals.Variables.Size(), int(std::size(expected)));
    for (int i = 0; i < globals.Variables.Size(); ++i) {
        const QVariableClass* v = globals.Variables[i];
        EXPECT_EQ(v->Name, expected[i].name);
        EXPECT_EQ(v->Type, expected[i].type) << v->Name;
        EXPECT_EQ(v->Value, expected[i].value) << v->Name;
        EXPECT_EQ(v->TextValue, expected[i].text) << v->Name;
    }
    EXPECT_EQ(globals.Variables.GetVariableByName("counter")->Value, 3);  // the first of two
    // "isLoadListEmpty" in another case counts; "%NoValue" declares nothing and is logged.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("NoValue"), std::string::npos);
}

TEST(QGlobalSetingsClass, InitAddsIsLoadListEmptyWhenTheFileLacksIt)
{
    TempDir dir;
    WriteWholeFile(dir / "g.def", "%A=1;\n");
    LogCapture log;
    QGlobalSetingsClass globals;
    globals.Init((dir / "g.def").c_str());
    ASSERT_EQ(globals.Variables.Size(), 2);
    EXPECT_EQ(globals.Variables[1]->Name, "isLoadListEmpty");
    EXPECT_EQ(globals.Variables[1]->Equals("TRUE"), 1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"QGlobalSetingsClass::Init(): Error! Variable [isLoadListEmpty] not "
                                                    "exist. Add this variable to array [Variables]"});
}

TEST(QGlobalSetingsClass, AMissingFileLeavesTheVariablesSilently)
{
    LogCapture log;
    QGlobalSetingsClass globals;
    auto* kept = new QVariableClass;
    globals.Variables.Add(kept);
    globals.Init("/nonexistent/GlobalSettings.def");
    EXPECT_EQ(globals.Variables.Size(), 1);
    EXPECT_EQ(globals.Variables[0], kept);
    EXPECT_TRUE(log.Lines().empty());
}

// The "Globals:" block: written by type, read back up to its closing line, with the
// missing "isLoadListEmpty" added by Load's own log line.
TEST(QGlobalSetingsClass, SaveWritesTheGlobalsBlockAndLoadReadsItBack)
{
    QGlobalSetingsClass globals;
    auto add = [&](const char* name, const char* value, int type = 0, int forced = 0) {
        auto* v = new QVariableClass;
        v->SetName(name);
        v->Set(value);
        if (type) v->Type = type, v->Value = forced;
        globals.Variables.Add(v);
    };
    add("Door", "FALSE");
    add("Count", "12");
    add("Music", "intro");
    add("Five", "TRUE", QVariableClass::TYPE_BOOL, 5);   // any non-zero is TRUE
    add("Item", "0", QVariableClass::TYPE_PREDMET, 1);   // not written
    add("Low", "0", QVariableClass::TYPE_INT, -5);       // a negative count
    TempDir dir;
    FILE* out = crt::fopen((dir / "save.str").c_str(), "w");
    globals.Save(out);
    std::fprintf(out, "Predmets:\n");
    std::fclose(out);
    EXPECT_EQ(ReadWholeFile(dir / "save.str"),
              "Globals:\r\n{\r\n   %Door=FALSE;\r\n   %Count=12;\r\n   %Music=INTRO;\r\n   %Five=TRUE;\r\n"
              "   %Low=-5;\r\n}\r\nPredmets:\r\n");

    LogCapture log;
    FILE* in = crt::fopen((dir / "save.str").c_str(), "rt");
    char first[300];
    std::fgets(first, sizeof first, in);  // "Globals:"
    QGlobalSetingsClass loaded;
    EXPECT_EQ(loaded.Load(in), 1);
    EXPECT_STREQ(std::fgets(first, sizeof first, in), "Predmets:\n");  // stopped at the '}'
    std::fclose(in);
    ASSERT_EQ(loaded.Variables.Size(), 6);
    EXPECT_EQ(loaded.Variables[0]->Equals("FALSE"), 1);
    EXPECT_EQ(loaded.Variables[1]->Value, 12);
    EXPECT_EQ(loaded.Variables[2]->TextValue, "INTRO");
    EXPECT_EQ(loaded.Variables[3]->Value, 1);
    // A negative integer is written with its sign, which the rule of Set reads as a text.
    EXPECT_EQ(loaded.Variables[4]->Type, QVariableClass::TYPE_TEXT);
    EXPECT_EQ(loaded.Variables[4]->TextValue, "-5");
    EXPECT_EQ(loaded.Variables[5]->Name, "isLoadListEmpty");
    EXPECT_TRUE(log.Has("QGlobalSetingsClass::Load(): Error! Variable [isLoadListEmpty] not exist. Add this "
                        "variable to array [Variables]"));
}
