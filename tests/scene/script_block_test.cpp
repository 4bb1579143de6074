#include "scene/script_block.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

using scenetest::LogCapture;
using scenetest::PackedText;

namespace {

using Lines = std::vector<std::string>;

std::unique_ptr<QScriptBlockClass> Read(const Lines& text)
{
    auto packed = PackedText(text);
    auto block = std::make_unique<QScriptBlockClass>();
    EXPECT_EQ(block->CreateFromFile("Door_1.txt", packed.get(), 0), 1);
    return block;
}

}  // namespace

TEST(QScriptBlockClass, ANewBlockIsEmptyAndAtRest)
{
    QScriptBlockClass block;
    EXPECT_EQ(block.Name, "");
    EXPECT_TRUE(block.StrList.Lines.empty());
    EXPECT_EQ(block.Size(), 0);
    EXPECT_EQ(block.nCurrLine, 0);
    EXPECT_EQ(block.isRunElse, 0);
    EXPECT_EQ(block.pReturnScript, nullptr);
    EXPECT_EQ(block.isTemporary, 0);
    EXPECT_EQ(block.nLinesCount, 0);
}

// The worked example: the if and else lines stay in the parent, each body goes to a child
// found again by its name and the index of its line.
TEST(QScriptBlockClass, IfAndElseBodiesBecomeChildren)
{
    auto block = Read({"{", "if(Global.Door==TRUE)", "{", "LoadScene(.\\Room2,F)", "}", "else", "{", "PlayAVI(3)", "}",
                       "Pause(10)", "}"});
    EXPECT_EQ(block->Name, "Door_1.txt");
    EXPECT_EQ(block->StrList.Lines, (Lines{"if(Global.Door==TRUE)", "else", "Pause(10)"}));
    EXPECT_EQ(block->nLinesCount, 3);
    ASSERT_EQ(block->Size(), 2);
    QScriptBlockClass* ifBody = block->GetScript("if", 0);
    QScriptBlockClass* elseBody = block->GetScript("else", 1);
    ASSERT_TRUE(ifBody && elseBody);
    EXPECT_EQ(ifBody->StrList.Lines, Lines{"LoadScene(.\\Room2,F)"});
    EXPECT_EQ(elseBody->StrList.Lines, Lines{"PlayAVI(3)"});
    EXPECT_EQ(block->GetScript("IF", 0), ifBody);   // the name without regard to case
    EXPECT_EQ(block->GetScript("if", 1), nullptr);  // the index must match exactly
    EXPECT_EQ(block->GetScript("else", 0), nullptr);
}

TEST(QScriptBlockClass, LinesAreCleanedAndCommentsSkipped)
{
    auto block = Read({"{", "Wait(2);", "  // note", "Play AVI ( 1 ) ; // start", "", "/x", "{", "Pause(1)", "}", "}"});
    // A brace pair after no if or else is kept as two lines of their own.
    EXPECT_EQ(block->StrList.Lines, (Lines{"Wait(2)", "PlayAVI(1)", "{", "Pause(1)", "}"}));
}

TEST(QScriptBlockClass, ABodyOfCommentsHasNoLines)
{
    auto block = Read({"{", "// only", "  //  comments", "}", "}"});
    EXPECT_TRUE(block->StrList.Lines.empty());
    EXPECT_EQ(block->nLinesCount, 0);
}

TEST(QScriptBlockClass, NestedAndRepeatedIfsIndexTheirOwnParents)
{
    auto block = Read({"{", "if(a==1)", "{", "X()", "if(b==2)", "{", "Y()", "}", "}", "if(c==3)", "{", "Z()", "}", "W()",
                       "}"});
    EXPECT_EQ(block->StrList.Lines, (Lines{"if(a==1)", "if(c==3)", "W()"}));
    QScriptBlockClass* first = block->GetScript("if", 0);
    QScriptBlockClass* second = block->GetScript("if", 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->StrList.Lines, Lines{"Z()"});
    EXPECT_EQ(first->StrList.Lines, (Lines{"X()", "if(b==2)"}));
    QScriptBlockClass* inner = first->GetScript("if", 1);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->StrList.Lines, Lines{"Y()"});
}

// The first-letter rule of the search makes lines that merely contain the words children
// too, when the word begins at the first 'I' (or 'E') of the line.
TEST(QScriptBlockClass, TheFirstLetterRuleDecidesWhatIsAnIfOrAnElse)
{
    auto block = Read({"{", "Global.Elsewhere=1", "{", "A()", "}", "PlayGif(1)", "{", "B()", "}", "Fire(if(x))", "}"});
    EXPECT_EQ(block->StrList.Lines, (Lines{"Global.Elsewhere=1", "PlayGif(1)", "Fire(if(x))"}));
    ASSERT_NE(block->GetScript("else", 0), nullptr);
    EXPECT_EQ(block->GetScript("else", 0)->StrList.Lines, Lines{"A()"});
    ASSERT_NE(block->GetScript("if", 1), nullptr);
    EXPECT_EQ(block->GetScript("if", 2), nullptr);  // its first 'I' begins "IRE("
}

// Brace styles outside the format fail as they always did, but the swallowed opening line
// is logged.
TEST(QScriptBlockClass, AnOpeningBraceOnTheIfLineSwallowsTheNextLine)
{
    LogCapture log;
    auto block = Read({"{", "if(x==1){", "A()", "B()", "}", "C()", "}"});
    EXPECT_EQ(block->StrList.Lines, (Lines{"if(x==1){", "C()"}));
    EXPECT_EQ(block->GetScript("if", 0)->StrList.Lines, Lines{"B()"});
    EXPECT_TRUE(log.Has("QScriptBlockClass::CreateFromFile(if): Error! Line {A()} where the block opens with \"{\""));
}

// The packed reader reports the end as soon as the last line is read: that line (the
// closing brace) is never stored, and a script without it loses its last command.
TEST(QScriptBlockClass, TheLastPackedLineIsNeverStored)
{
    EXPECT_EQ(Read({"{", "A()", "B()"})->StrList.Lines, Lines{"A()"});
    EXPECT_EQ(Read({"{", "A()", "B()", "}"})->StrList.Lines, (Lines{"A()", "B()"}));
    EXPECT_TRUE(Read({})->StrList.Lines.empty());
}

TEST(QScriptBlockClass, ReadingAgainReplacesLinesAndChildren)
{
    auto first = PackedText({"{", "if(a==1)", "{", "A()", "}", "}"});
    auto second = PackedText({"{", "if(b==1)", "{", "B()", "}", "}"});
    QScriptBlockClass block;
    block.CreateFromFile("OnLoadScene", first.get(), 0);
    block.CreateFromFile("OnLoadScene", second.get(), 0);
    EXPECT_EQ(block.StrList.Lines, Lines{"if(b==1)"});
    ASSERT_EQ(block.Size(), 1);
    EXPECT_EQ(block.GetScript("if", 0)->StrList.Lines, Lines{"B()"});
}

TEST(QScriptBlockClass, NestingBeyondAnyScriptIsRefusedNotOverflowed)
{
    Lines text = {"{"};
    for (int i = 0; i < 5000; ++i) {
        text.push_back("if(a==1)");
        text.push_back("{");
    }
    LogCapture log;
    auto block = Read(text);
    int depth = 0;
    for (QScriptBlockClass* b = block.get(); b && b->Size(); b = b->GetElem(0)) ++depth;
    EXPECT_EQ(depth, 200);
}

// The children are found by their line through an index: what it answers must be what a
// search of the children in order answers, also after the children change.
TEST(QScriptBlockClass, GetScriptAnswersAsASearchOfTheChildrenInOrder)
{
    QScriptBlockClass block;
    auto child = [&](const char* name, int line) {
        auto* c = new QScriptBlockClass;
        c->SetName(name);
        c->nLineInParent = line;
        block.Add(c);
        return c;
    };
    QScriptBlockClass* if3 = child("if", 3);
    QScriptBlockClass* else4 = child("else", 4);
    QScriptBlockClass* if0 = child("if", 0);
    QScriptBlockClass* secondIf3 = child("IF", 3);
    QScriptBlockClass* else3 = child("else", 3);
    QScriptBlockClass* far = child("else", 100000);  // a line far past the block's
    struct Case {
        const char* name;
        int line;
        QScriptBlockClass* found;
    } cases[] = {
        {"if", 3, if3},  // the first of two at one line
        {"If", 3, if3},    {"else", 3, else3}, {"ELSE", 4, else4}, {"if", 0, if0},
        {"if", 4, nullptr}, {"else", 0, nullptr}, {"if", 1, nullptr}, {"if", -1, nullptr}, {"if", 99, nullptr},
        {"else", 100000, far}, {"if", 100000, nullptr}, {"else", 99999, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(block.GetScript(c.name, c.line), c.found) << c.name << " " << c.line;

    block.DeleteElem(0);  // the first "if" at line 3 goes
    EXPECT_EQ(block.GetScript("if", 3), secondIf3);
    QScriptBlockClass* if7 = child("if", 7);
    EXPECT_EQ(block.GetScript("if", 7), if7);
    block.Clear();
    EXPECT_EQ(block.GetScript("if", 0), nullptr);
}

// Many ifs in one block: each finds its own body, and the else after it.
TEST(QScriptBlockClass, EachOfManyIfsFindsItsOwnBody)
{
    Lines text = {"{"};
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& line : {"if(Global.A==" + n + ")", std::string("{"), "X(" + n + ")", std::string("}"),
                                        std::string("else"), std::string("{"), "Y(" + n + ")", std::string("}")})
            text.push_back(line);
    }
    text.push_back("}");
    auto block = Read(text);
    ASSERT_EQ(block->Size(), 600);
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        QScriptBlockClass* body = block->GetScript("if", 2 * i);
        QScriptBlockClass* alternative = block->GetScript("else", 2 * i + 1);
        ASSERT_TRUE(body && alternative) << i;
        EXPECT_EQ(body->StrList.Lines, Lines{"X(" + n + ")"});
        EXPECT_EQ(alternative->StrList.Lines, Lines{"Y(" + n + ")"});
        EXPECT_EQ(block->GetScript("else", 2 * i), nullptr);
    }
}

// A label line is any line whose first ':' begins ":" and the label, without regard to case
// (so the label may be the beginning of a longer one); the first such line at or after the
// start wins.
TEST(QScriptBlockClass, FindLabelAnswersTheFirstMatchingLineFromTheStart)
{
    QScriptBlockClass block;
    block.StrList.Lines = {":Start", "Global.A=1", ":end", "Dump(a:b)", ":EndGame", "x:y:end", ":END", ":start2", "Time:12"};
    struct Case {
        const char* label;
        int from;
        int found;
    } cases[] = {
        {"end", 0, 2},    {"END", 3, 4},  // ":EndGame" begins with ":END"
        {"endgame", 0, 4}, {"end", 5, 6},  // "x:y:end": its first ':' begins ":Y"
        {"end", 7, -1},    {"start", 0, 0}, {"start", 1, 7}, {"b)", 0, 3}, {"y", 0, 5},
        {"Start2", 0, 7},  {"start22", 0, -1}, {"", 0, 0}, {"", 8, 8}, {"12", 0, 8}, {"missing", 0, -1},
        {"end", 9, -1},    {"end", 100, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(block.FindLabel(c.label, c.from), c.found) << c.label << " " << c.from;

    // Lines put together again (the same number of them) are searched as they now are.
    block.StrList.Lines = {"A()", ":end", "B()", "C()", "D()", "E()", "F()", "G()", "H()"};
    EXPECT_EQ(block.FindLabel("end", 0), 1);
    EXPECT_EQ(block.FindLabel("endgame", 0), -1);
    block.StrList.Lines.resize(1);
    block.StrList.Lines.push_back(":later");
    EXPECT_EQ(block.FindLabel("later", 0), 1);
    EXPECT_EQ(block.FindLabel("end", 0), -1);
}
