/*
 * Tests string helpers, path and file lookups, and QStr_ReadStatement, which joins script lines
 * into statements. Most tests run a table of inputs through one function and print the input when
 * a case fails. Several fill the output with a marker first, to tell an output that was written
 * from one left alone. The statement tests build scratch files and packs and read them through the
 * same call.
 */
#include "core/util/file_utils.h"
#include "core/util/str_utils.h"

#include "../core_test_files.h"
#include "core/pack/pack_scene_scripts.h"
#include "platform/win32/crt_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// The first letter of the pattern is searched once; the match is tried only there.
TEST(QStrFind, TriesOnlyTheFirstOccurrenceOfTheFirstLetter)
{
    // expected is the index just past the match, or -1. In Global.Elsewhere=1 the first e of
    // either case is at index 7, so else ends at 11. In CursorSpriteActive=x the first s belongs
    // to Cursor, so SpriteActive= is tried there and fails, although it occurs later.
    struct Case { const char* text; const char* pattern; int expected; };
    const Case cases[] = {
        {"Pos=[10,20]", "pos=", 4},
        {"a=b", "=", 2},
        {"xyz", "", -1},
        {"CursorSpriteActive=x", "SpriteActive=", -1},
        {"CursorSpriteActive=x", "CursorSpriteActive=", 19},
        {"CURSORSPRITE=A", "SPRITE=", -1},
        {"Global.Elsewhere=1", "else", 11},
        {"PlayAVI(3)", "avi", -1},
        {"RRResolution=800", "Resolution=", -1},
        {"RESOL", "Resolution=", -1},  // the text ends inside the pattern
        {"", "a", -1},
        {"x", "X", 1},
        {"Play(a,b)", "(", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QStr_Find(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(QStrGetArgs, TakesUpToFourArgumentsBetweenTheFirstOpenAndTheLastClose)
{
    // The fourth argument takes the rest, commas included. An argument counts only when a comma or
    // the last ) closes it: in F(a,b the comma closes a, and b is lost.
    struct Case { const char* line; const char* a[4]; };
    const Case cases[] = {
        {"Play(a,b)", {"a", "b", "", ""}},
        {"F(a,b,c,d,e)", {"a", "b", "c", "d,e"}},
        {"F(a,b,c,d)", {"a", "b", "c", "d"}},
        {"F()", {"", "", "", ""}},
        {"F(G(x),y)", {"G(x)", "y", "", ""}},
        {"return", {"", "", "", ""}},
        {"F(AbC,dE)", {"AbC", "dE", "", ""}},
        {"F(a,b", {"a", "", "", ""}},      // no ')': the open argument is empty
        {"a)b(c", {"", "", "", ""}},       // the last ')' lies before the '('
        {"F(a),b", {"a", "", "", ""}},     // commas after the last ')' do not count
        {"F(,,)", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        char out[4][64];
        // All four buffers must be written, even for a line without arguments, or the junk shows.
        for (auto& o : out) std::strcpy(o, "junk");
        QStr_GetArgs(c.line, out[0], out[1], out[2], out[3]);
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(out[i], c.a[i]) << c.line << " argument " << i + 1;
    }
}

TEST(QStrCleaning, RemovesNewLinesBlanksAndCommentsOnly)
{
    // Each function edits in place and removes one thing only: a \r survives QStr_DelNewLines, a
    // tab survives QStr_DelSpaces, and the blank before // survives QStr_CutComment.
    struct Case { void (*f)(char*); const char* in; const char* out; };
    const Case cases[] = {
        {QStr_DelNewLines, "a\nb\r\n", "ab\r"},
        {QStr_DelSpaces, " a b\t ", "ab\t"},
        {QStr_CutComment, "x=1 // c // d", "x=1 "},
        {QStr_CutComment, "no comment", "no comment"},
        {QStr_CutComment, "/x/", "/x/"},
        {QStr_CutComment, "//", ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.in);
        c.f(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST(QStrSplit, CutsAtTheFirstOccurrenceAndKeepsTheSeparatorsSecondCharacter)
{
    // The right part starts one character after the start of the match, however long the separator
    // is: in x-=5 the match is at index 1, so right is =5. A result of 0 leaves both outputs
    // untouched.
    struct Case { const char* text; const char* sep; int result; const char* left; const char* right; };
    const Case cases[] = {
        {"x-=5", "-=", 1, "x", "=5"},
        {"a=b=c", "=", 1, "a", "b=c"},
        {"=v", "=", 1, "", "v"},
        {"abc", "=", 0, "L", "R"},
        {"abc", "", 0, "L", "R"},
        {"A=b", "a", 0, "L", "R"},  // case matters
    };
    for (const Case& c : cases) {
        char left[32] = "L", right[32] = "R";
        EXPECT_EQ(QStr_Split(c.text, c.sep, left, right), c.result) << c.text;
        EXPECT_STREQ(left, c.left) << c.text;
        EXPECT_STREQ(right, c.right) << c.text;
    }
}

TEST(QStrSmallTests, IsNumberCutAtColonAndSubStr)
{
    // Signs and blanks make a text no number, but an empty text passes, so a caller that needs a
    // digit must check for that itself.
    struct NumberCase { const char* text; int expected; };
    for (const NumberCase& c : {NumberCase{"", 1}, {"-3", 0}, {"123", 1}, {"12a", 0}, {" 1", 0}, {"+1", 0}})
        EXPECT_EQ(QStr_IsNumber(c.text), c.expected) << c.text;

    // The colon must lie at an index below maximum. With 3, ab: has it at 2 and is cut, while
    // abc:d has it at 3 and stays whole.
    struct ColonCase { const char* text; int maximum; int result; const char* after; };
    for (const ColonCase& c : {ColonCase{"Cell_1:", 300, 1, "Cell_1"}, {"Cell_1", 300, 0, "Cell_1"},
                               {"abc:d", 3, 0, "abc:d"}, {"ab:", 3, 1, "ab"}, {"a:b:c", 10, 1, "a"}}) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        EXPECT_EQ(QStr_CutAtColon(buffer, c.maximum), c.result) << c.text;
        EXPECT_STREQ(buffer, c.after) << c.text;
    }

    // Both ends are included, so 1 to 3 of abcdef is bcd. to may equal the length, which is why 1
    // to 3 of abc gives bc, but 0 to 5 is refused.
    struct SubCase { const char* text; int from, to; const char* expected; };  // null: no result
    for (const SubCase& c : {SubCase{"abcdef", 1, 3, "bcd"}, {"abc", 0, 5, nullptr}, {"abc", 2, 1, ""},
                             {"abc", 1, 3, "bc"}, {"abc", -1, 1, nullptr}, {"abc", 0, 0, "a"}}) {
        char out[32] = "untouched";
        char* result = QStr_SubStr(out, c.text, c.from, c.to);
        if (!c.expected) {
            EXPECT_EQ(result, nullptr) << c.text << " " << c.from << ".." << c.to;
            EXPECT_STREQ(out, "untouched");
        } else {
            EXPECT_EQ(result, out);
            EXPECT_STREQ(out, c.expected) << c.text << " " << c.from << ".." << c.to;
        }
    }
}

TEST(QStrNoCase, ComparesAndSearchesLowerCased)
{
    // Only the sign of a result is fixed. Byte E4 is 228 unsigned and sorts after a, while as a
    // signed char it would be negative and sort before it. A null sorts before a text and equals
    // another null.
    struct CmpCase { const char* a; const char* b; int sign; };
    const CmpCase cmps[] = {
        {"abc", "ABC", 0}, {"_", "a", -1},  // lower-case folding puts '_' before letters
        {"a", "B", -1},    {"ab", "a", 1},    {"\xE4", "a", 1},  // bytes compare unsigned
        {nullptr, "a", -1}, {"a", nullptr, 1}, {nullptr, nullptr, 0},
    };
    for (const CmpCase& c : cmps) {
        int r = QStr_CmpNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
    EXPECT_NE(QStr_FindNoCase("Hello World", "WORLD"), nullptr);
    // Unlike QStr_Find, this goes on after a failed start: index 0 fails and index 1 matches.
    EXPECT_NE(QStr_FindNoCase("aab", "ab"), nullptr);  // a full search
    EXPECT_EQ(QStr_FindNoCase("abc", "abd"), nullptr);
    EXPECT_EQ(QStr_FindNoCase("ab", "abc"), nullptr);
}

TEST(QStrPaths, FileNameAndRelativePath)
{
    struct NameCase { const char* path; const char* name; };
    for (const NameCase& c : {NameCase{".\\Global\\a.dds", "Global\\a.dds"}, {"D:\\x\\y\\b.bik", "b.bik"},
                              {"dir/a.bik", "dir/a.bik"}, {"plain", "plain"}, {"C1\\name.BIK", "name.BIK"},
                              {"a\\", ""}}) {
        char out[64];
        QStr_GetFileName(c.path, out);
        EXPECT_STREQ(out, c.name) << c.path;
    }
    // out is what remains of name after the part it shares with base, compared without regard to
    // case and given in upper case.
    struct RelCase { const char* base; const char* name; const char* out; };
    for (const RelCase& c : {RelCase{"C:\\Game", "c:\\game\\Global\\Sound\\x.wav", "\\GLOBAL\\SOUND\\X.WAV"},
                             {"abc", "abc", ""}, {"abcdef", "abc", ""}, {"abc", "xyz", "XYZ"}}) {
        char out[64] = "junk";
        QStr_GetRelativePath(c.base, c.name, out);
        EXPECT_STREQ(out, c.out) << c.base << " / " << c.name;
    }
}

TEST(FileTests, FindEntriesWithoutRegardToCase)
{
    coretest::TempDir dir;
    coretest::WriteFile(dir / "Data.BIN", "x");
    mkdir((dir / "Sub").c_str(), 0700);
    std::string win = dir.path();
    // A directory exists too, but a path ending in a separator gives 0 for both, although the
    // directory before it is there.
    struct Case { std::string path; int exists, isDir; };
    const Case cases[] = {
        {win + "\\data.bin", 1, 0},
        {win + "/DATA.bin", 1, 0},
        {win + "\\sub", 1, 1},
        {win + "\\missing", 0, 0},
        {win + "\\nodir\\x", 0, 0},
        {win + "\\", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path.c_str()), c.exists) << c.path;
        EXPECT_EQ(IsDirectory(c.path.c_str()), c.isDir) << c.path;
    }
}

namespace {

// Every statement QStr_ReadStatement gives, until it answers 0.
std::vector<std::string> Statements(QTextHandle handle)
{
    // The loop stops at 20 statements, so a reader that never answers 0 gives a wrong list instead
    // of a hang.
    std::vector<std::string> got;
    QStatementText out;
    while (QStr_ReadStatement(handle, out, 1000) && got.size() < 20) got.push_back(out.Text);
    return got;
}

}  // namespace

// The same lines read from a disk file and from a script pack give the same statements.
TEST(QStrReadStatement, JoinsLinesUpToTheLastSemicolonInFilesAndPacks)
{
    // finalNewLine affects only the disk file, since the pack is built from the lines themselves.
    // A statement runs to the last ; of its line, so a=1;b=2; is one statement, and the tail after
    // y=2; is dropped.
    struct Case { std::vector<std::string> lines; bool finalNewLine; std::vector<std::string> expected; };
    const Case cases[] = {
        {{"Pos=[1,", "2];"}, true, {"Pos=[1,2]"}},
        {{"a=1;b=2;"}, true, {"a=1;b=2"}},
        {{"  } "}, true, {"}"}},
        {{"x=1,", "}", "y=2;"}, true, {"}", "y=2"}},  // a '}' line drops what was joined
        {{"KILLED=TRUE;}"}, true, {"KILLED=TRUE"}},
        {{"x = 1 ; // c", "// only", "", "y=2;tail"}, true, {"x=1", "y=2"}},
        {{"a=1;", "b=2;"}, true, {"a=1", "b=2"}},   // the last statement comes once
        {{"a=1;", "b=2;"}, false, {"a=1", "b=2"}},
        {{"a=1;", "b=2"}, false, {"a=1"}},          // no ';' before the end: nothing more
        {{}, false, {}},
    };
    coretest::TempDir dir;
    for (const Case& c : cases) {
        std::string text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            text += c.lines[i] + (i + 1 < c.lines.size() || c.finalNewLine ? "\r\n" : "");
        coretest::WriteFile(dir / "t.txt", text);
        FILE* f = crt::fopen((dir / "t.txt").c_str(), "rt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Statements(f), c.expected) << "file: " << text;
        std::fclose(f);

        coretest::WriteFile(dir / "t.psc", coretest::ScriptPack({{"t.txt", c.lines}}));
        QPackSceneScripts pack;
        ASSERT_EQ(pack.Load((dir / "t.psc").c_str()), 1);
        EXPECT_EQ(Statements(pack.GetLines4File("t.txt")), c.expected) << "pack: " << text;
    }
}

TEST(QStrReadStatement, RefusesAStatementLongerThanItsBuffer)
{
    coretest::TempDir dir;
    coretest::LogCapture log(dir);
    // Five lines make 4995 characters, and the sixth passes the limit of 5000 before any ; is
    // seen.
    std::vector<std::string> lines(6, std::string(999, 'x'));
    lines.push_back("end;");
    coretest::WriteFile(dir / "t.psc", coretest::ScriptPack({{"t", lines}}));
    QPackSceneScripts pack;
    ASSERT_EQ(pack.Load((dir / "t.psc").c_str()), 1);
    // A refusal answers 0, just as the end of a script does, and leaves the output alone. The log
    // line is what tells the two apart.
    QStatementText out = {"untouched"};
    EXPECT_EQ(QStr_ReadStatement(pack.GetLines4File("t"), out, 1000), 0);
    EXPECT_STREQ(out.Text, "untouched");
    EXPECT_NE(log.Text().find("QStr_ReadStatement(): Error! statement longer than 5000 characters\n"), std::string::npos);
}

// A statement of exactly the room there is fills it, terminator included.
TEST(QStrReadStatement, AStatementAsLongAsItsRoomFits)
{
    coretest::TempDir dir;
    std::vector<std::string> lines(5, std::string(999, 'x'));
    // The five lines give 4995 characters and the y part fills the rest of Capacity. The ; is not
    // stored and takes no room.
    lines.push_back(std::string(QStatementText::Capacity - 5 * 999, 'y') + ";");
    lines.push_back("}");
    coretest::WriteFile(dir / "t.psc", coretest::ScriptPack({{"t", lines}}));
    QPackSceneScripts pack;
    ASSERT_EQ(pack.Load((dir / "t.psc").c_str()), 1);
    QStatementText out;
    ASSERT_EQ(QStr_ReadStatement(pack.GetLines4File("t"), out, 1000), 1);
    // strlen leaves out the terminator, so Text needs one char more than Capacity.
    EXPECT_EQ(std::strlen(out.Text), size_t(QStatementText::Capacity));
    EXPECT_EQ(out.Text[QStatementText::Capacity - 1], 'y');
}
