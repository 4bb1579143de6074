/*
 * Drives the subtitle reader with small files written into a temporary directory and compares what
 * it holds with tables of expected entries. Parsing happens wholly in the constructor, so a test
 * writes its file first, then builds the reader and looks at the entry array, the frame lookup or
 * the captured log. Read turns the reader's entries into plain values, and ExpectEntries compares
 * them field by field. The remaining tests use the reader directly, for rejected files, frame
 * ranges, array growth and the text limits.
 */
#include "media/subtitles.h"
#include "../../scene/scene_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenetest::LogCapture;

// The entries of a subtitle file of that content: start, end and the lines shown.
struct Entry {
    int start;
    int end;
    std::vector<std::string> lines;
};

// Returns copies made while the reader is alive: the line pointers belong to its entries, so they
// are turned into strings before the reader and the directory go.
std::vector<Entry> Read(const std::string& content)
{
    TempDir dir;
    WriteWholeFile(dir / "subs.txt", content);
    QSubTitres subs((dir / "subs.txt").c_str());
    std::vector<Entry> entries;
    for (int i = 0; i < subs.MaxElm; ++i) {
        QSubTitreStruct* e = subs.PtrArray[i];
        Entry out{e->StartCadr, e->EndCadr, {}};
        // A slot without text points at the entry's own EmptyLine, so the address is compared and
        // not the content. A shown line that happens to be empty is kept as "", while unused slots
        // are left out.
        for (char* line : e->Lines)
            if (line != &e->EmptyLine) out.lines.push_back(line);
        entries.push_back(out);
    }
    return entries;
}

// Differing sizes end this function at once, which keeps the loop from indexing past the end of
// the entries got. The caller goes on with its next case.
void ExpectEntries(const std::vector<Entry>& got, const std::vector<Entry>& want, const std::string& label)
{
    ASSERT_EQ(got.size(), want.size()) << label;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].start, want[i].start) << label << " entry " << i;
        EXPECT_EQ(got[i].end, want[i].end) << label << " entry " << i;
        EXPECT_EQ(got[i].lines, want[i].lines) << label << " entry " << i;
    }
}

const char kFixture[] =
    "Before any start\n"
    "StartCadr: 10 , EndCadr: 75\n"
    "Hello$World\n"
    "// whole-line comment\n"
    "Third // tail comment\n"
    "\n"
    "Hidden\n"
    "StartCadr:90,EndCadr:140\n"
    "Only\n";

// Text before the first start line, '$' inside a line, comments, blanks around the numbers,
// the fourth separator ending what is shown.
TEST(QSubTitres, ReadsTheEntriesOfAFile)
{
    struct Case {
        const char* label;
        std::string content;
        std::vector<Entry> want;
    };
    // The same text with a carriage return before each newline; it must give the same entries as
    // the fixture.
    std::string crlf;
    for (char c : std::string(kFixture)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // In the fixture the text before the first start line goes to the first entry, "Hello$World"
    // gives two lines and "Third " keeps the blank before its comment. That makes four lines, so
    // "Hidden" is not shown. A start line without its colon opens no entry and is dropped, so "A"
    // is carried into the entry 5 to 6. A missing number reads as 0.
    const Case cases[] = {
        {"fixture", kFixture, {{10, 75, {"Before any start", "Hello", "World", "Third "}}, {90, 140, {"Only"}}}},
        {"CRLF line ends", crlf, {{10, 75, {"Before any start", "Hello", "World", "Third "}}, {90, 140, {"Only"}}}},
        {"five lines show four", "StartCadr:1,EndCadr:2\nA\nB\nC\nD\nE\n", {{1, 2, {"A", "B", "C", "D"}}}},
        {"A$$B shows A", "StartCadr:1,EndCadr:2\nA$$B\n", {{1, 2, {"A"}}}},
        {"an empty line ends the text", "StartCadr:1,EndCadr:2\nA\n\nB\n", {{1, 2, {"A"}}}},
        {"an empty first line does not", "StartCadr:1,EndCadr:2\n\nB\n", {{1, 2, {"", "B"}}}},
        {"a line that is only a comment", "StartCadr:1,EndCadr:2\n//x\nA\n", {{1, 2, {"A"}}}},
        {"a start line without the colon", "StartCadr 3,EndCadr:4\nA\nStartCadr:5,EndCadr:6\nB\n",
         {{5, 6, {"A", "B"}}}},
        {"no start line at all", "A\nB\n", {}},
        {"negative and missing numbers", "StartCadr:-3,EndCadr:\nA\n", {{-3, 0, {"A"}}}},
    };
    for (const Case& c : cases) ExpectEntries(Read(c.content), c.want, c.label);
}

// The file is rejected whole, the entries read before the bad line included.
TEST(QSubTitres, AMalformedStartLineRejectsTheWholeFile)
{
    struct Case {
        const char* content;
        const char* log;
    };
    // The first text lacks the comma between the numbers, the second has the comma but no end
    // part. Each %s is filled with the path of the file below.
    const Case cases[] = {
        {"StartCadr:1,EndCadr:2\nA\nStartCadr:5 EndCadr:9\nB\n",
         "QSubTitres::QSubTitres(%s): Error! \",\" comes short comma after \"StartCadr:...\" !"},
        {"StartCadr:1,EndCadr:2\nA\nStartCadr:5,\nB\n", "QSubTitres::QSubTitres(%s): Error! no \"EndCadr:\"!!"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        TempDir dir;
        const std::string path = dir / "subs.txt";
        WriteWholeFile(path, c.content);
        QSubTitres subs(path.c_str());
        EXPECT_EQ(subs.MaxElm, 0) << c.content;
        // Frame 1 lies within the well-formed first entry, so a null here shows that this entry
        // went too.
        EXPECT_EQ(subs.GetSubTitre4Frame(1), nullptr) << c.content;
        char line[600];
        std::snprintf(line, sizeof line, c.log, path.c_str());
        EXPECT_TRUE(log.Has(line)) << log.Text();
    }
}

TEST(QSubTitres, AMissingOrEmptyFileGivesNoEntries)
{
    // The capture starts before the readers are built, since their constructors write the log
    // lines checked below.
    LogCapture log;
    TempDir dir;
    WriteWholeFile(dir / "empty.txt", "");
    const std::string missing = dir / "missing.txt", empty = dir / "empty.txt";
    QSubTitres a(missing.c_str()), b(empty.c_str());
    EXPECT_EQ(a.MaxElm, 0);
    EXPECT_EQ(b.MaxElm, 0);
    EXPECT_EQ(a.GetSubTitre4Frame(0), nullptr);
    EXPECT_TRUE(log.Has("QSubTitres::QSubTitres(" + missing + "): Error fopen()!"));
    EXPECT_TRUE(log.Has("QSubTitres::QSubTitres(" + empty + "): Error! : file is empty!"));
}

// Ranges are inclusive; where two overlap, the earlier entry of the file wins.
TEST(QSubTitres, GetSubTitre4FrameTakesTheFirstEntryHoldingTheFrame)
{
    TempDir dir;
    WriteWholeFile(dir / "subs.txt", "StartCadr:10,EndCadr:20\nfirst\nStartCadr:15,EndCadr:30\nsecond\n");
    QSubTitres subs((dir / "subs.txt").c_str());
    struct Case {
        int frame;
        const char* line;
    };
    // Both entries hold frames 15 to 20. Frame 20 still gives "first", and 21 is the earliest
    // frame that gives "second"; 9 and 31 lie just outside.
    const Case cases[] = {{9, nullptr}, {10, "first"}, {20, "first"}, {21, "second"}, {30, "second"}, {31, nullptr}};
    for (const Case& c : cases) {
        QSubTitreStruct* entry = subs.GetSubTitre4Frame(c.frame);
        if (!c.line) {
            EXPECT_EQ(entry, nullptr) << c.frame;
        } else {
            ASSERT_NE(entry, nullptr) << c.frame;
            EXPECT_STREQ(entry->Lines[0], c.line) << c.frame;
        }
    }
}

// Entries beyond the first hundred grow the array by a hundred.
TEST(QSubTitres, HoldsMoreThanAHundredEntries)
{
    // Entry i covers frame i alone, so finding frame 249 proves that the last entry survived the
    // growth.
    std::string content;
    for (int i = 0; i < 250; ++i)
        content += "StartCadr:" + std::to_string(i) + ",EndCadr:" + std::to_string(i) + "\nline" + std::to_string(i) + "\n";
    TempDir dir;
    WriteWholeFile(dir / "subs.txt", content);
    QSubTitres subs((dir / "subs.txt").c_str());
    EXPECT_EQ(subs.MaxElm, 250);
    // 250 entries need three blocks of a hundred.
    EXPECT_EQ(subs.AllocElm, 300);
    ASSERT_NE(subs.GetSubTitre4Frame(249), nullptr);
    EXPECT_STREQ(subs.GetSubTitre4Frame(249)->Lines[0], "line249");
    // Clear drops the entries but keeps the allocated room.
    subs.Clear();
    EXPECT_EQ(subs.MaxElm, 0);
    EXPECT_EQ(subs.AllocElm, 300);
}

// An entry's text stops at 499 characters and a start or end text at 49, each with a log
// line; the entry is kept.
TEST(QSubTitres, OverlongTextsAreCut)
{
    LogCapture log;
    const std::string longLine(700, 'x');
    // 61 digits, so the text is cut to 49 and its value still lies far above the int range.
    const std::string longNumber = "1" + std::string(60, '0');
    TempDir dir;
    WriteWholeFile(dir / "subs.txt", "StartCadr:" + longNumber + ",EndCadr:" + longNumber + "\n" + longLine +
                                         "\nsecond\nStartCadr:1,EndCadr:2\nA\n");
    QSubTitres subs((dir / "subs.txt").c_str());
    ASSERT_EQ(subs.MaxElm, 2);
    QSubTitreStruct* first = subs.PtrArray[0];
    EXPECT_EQ(std::string(first->Lines[0]), std::string(QSubTitres::MaxText, 'x'));
    // The long line uses up the whole text limit, so "second" finds no room and its slot stays
    // unused.
    EXPECT_EQ(first->Lines[1], &first->EmptyLine);
    EXPECT_EQ(first->StartCadr, 2147483647);  // 49 digits, held to the int range
    EXPECT_STREQ(subs.PtrArray[1]->Lines[0], "A");
    int cuts = 0;
    for (const std::string& line : log.Lines())
        if (line.find("cut!") != std::string::npos) ++cuts;
    // One cut each for the start number, the end number and the text of the first entry.
    EXPECT_EQ(cuts, 3);
}

// Lines of the file longer than 999 characters come in pieces, as the reader's buffer takes them.
TEST(QSubTitres, ALineBeyondTheBufferIsReadInPieces)
{
    const std::string piece(999, 'y');
    // With the "z" the line has 1000 characters, one more than a read takes. The "z" arrives as a
    // second piece, yet the entry shows a single line, cut at the text limit.
    const auto entries = Read("StartCadr:1,EndCadr:2\n" + piece + "z\n");
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].lines.size(), 1u);
    EXPECT_EQ(entries[0].lines[0], std::string(QSubTitres::MaxText, 'y'));
}

}  // namespace
