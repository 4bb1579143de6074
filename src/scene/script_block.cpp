#include "scene/script_block.h"

#include "core/log.h"
#include "core/util/str_utils.h"
#include "scene/scene_text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLineLength = 1000;
// Nested bodies are read by recursion; a text nested deeper than any script needs is
// refused at this depth rather than exhausting the stack.
constexpr int kMaxNesting = 200;

// The next line without its newline, cut at "//", without blanks and without one final ';'.
std::string ReadScriptLine(QTextHandle handle)
{
    char line[kLineLength + 5];
    line[0] = 0;
    QPackScriptLinesArrrayClass::fgets_(line, kLineLength, handle);
    QStr_DelNewLines(line);
    QStr_CutComment(line);
    QStr_DelSpaces(line);
    size_t length = std::strlen(line);
    if (length && line[length - 1] == ';') line[length - 1] = 0;
    return line;
}

}  // namespace

void QScriptClass::SetName(const char* name)
{
    ++nameChanges_;
    Name = name ? name : "";
    if (Name.size() > MaxNameLength) {
        WriteLog("QScriptClass::SetName(): Error! Name {%s} is longer than %d characters: cut\n", Name.c_str(),
                 int(MaxNameLength));
        Name.resize(MaxNameLength);
    }
}

void QScriptBlockClass::Empty()
{
    Name.clear();
    StrList.Lines.clear();
    StrList.CurrLineText.clear();
    QScriptArrayClass::Clear();
    nLinesCount = 0;
}

int QScriptBlockClass::CreateFromFile(const char* name, QTextHandle handle, int indexInParent)
{
    return Read(name, handle, indexInParent, 0);
}

int QScriptBlockClass::Read(const char* name, QTextHandle handle, int indexInParent, int nesting)
{
    SetName(name);
    StrList.Lines.clear();
    // Children of an earlier reading would be found again by GetScript in place of the new
    // ones, so they go with the old lines.
    QScriptArrayClass::Clear();

    std::string opening = ReadScriptLine(handle);
    if (opening != "{")
        WriteLog("QScriptBlockClass::CreateFromFile(%s): Error! Line {%s} where the block opens with \"{\"\n",
                 Name.c_str(), opening.c_str());
    nLineInParent = indexInParent;
    int depth = 0;
    std::string line = ReadScriptLine(handle);
    while (!QPackScriptLinesArrrayClass::feof_(handle) && depth != -1) {
        if (!line.empty() && line[0] != '/') {
            const char* childName = nullptr;
            if (QStr_Find(line.c_str(), "if(") != -1)
                childName = "if";
            else if (QStr_Find(line.c_str(), "else") != -1)
                childName = "else";
            if (childName && nesting >= kMaxNesting) {
                QScene_ParseFault("QScriptBlockClass::CreateFromFile()", line.c_str(), "room for a deeper block");
                childName = nullptr;
            }
            if (childName) {
                auto* child = new QScriptBlockClass;
                child->Read(childName, handle, int(StrList.Lines.size()), nesting + 1);
                Add(child);
            }
            StrList.Lines.push_back(line);
        }
        line = ReadScriptLine(handle);
        if (line[0] == '{') ++depth;
        if (line[0] == '}') --depth;
    }
    nLinesCount = int(StrList.Lines.size());
    return 1;
}

struct QScriptBlockClass::Indexes {
    struct Child {
        int line;
        int order;  // among the children
        QScriptBlockClass* block;
        std::string name;  // lower-cased
        bool operator<(const Child& other) const { return line != other.line ? line < other.line : order < other.order; }
    };
    std::vector<Child> children;
    // firstAt[l]: where the children of line l begin in `children` (those of line l + 1
    // begin at firstAt[l + 1]), for the lines 0 .. firstAt.size() - 2.
    std::vector<int> firstAt;
    unsigned childGeneration = 0, childNameChanges = 0;
    bool childrenIndexed = false;
    // (upper-cased text after the line's first ':', line), in that order.
    std::vector<std::pair<std::string, int>> labels;
    unsigned labelRevision = 0;
    bool labelsIndexed = false;
};

QScriptBlockClass::QScriptBlockClass() = default;
QScriptBlockClass::~QScriptBlockClass() = default;

QScriptBlockClass* QScriptBlockClass::GetScript(const char* name, int lineIndex)
{
    if (!indexes_) indexes_ = std::make_unique<Indexes>();
    Indexes& x = *indexes_;
    if (!x.childrenIndexed || x.childGeneration != Generation || x.childNameChanges != QScriptClass::NameChanges()) {
        x.children.clear();
        for (int i = 0; i < Size(); ++i) {
            if (QScriptBlockClass* child = GetElem(i)) {
                std::string lower = child->Name;
                for (char& c : lower)
                    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
                x.children.push_back({child->nLineInParent, i, child, std::move(lower)});
            }
        }
        std::sort(x.children.begin(), x.children.end());
        // A table by line where the lines are those of a block read from a file (each child's
        // line is one of the block's); children set on lines far beyond are found by search.
        x.firstAt.clear();
        const int lastLine = x.children.empty() ? -1 : x.children.back().line;
        if (lastLine >= 0 && size_t(lastLine) <= StrList.Lines.size() + x.children.size()) {
            x.firstAt.resize(size_t(lastLine) + 2);
            size_t at = 0;
            for (int line = 0; line <= lastLine + 1; ++line) {
                while (at < x.children.size() && x.children[at].line < line) ++at;
                x.firstAt[size_t(line)] = int(at);
            }
        }
        x.childGeneration = Generation;
        x.childNameChanges = QScriptClass::NameChanges();
        x.childrenIndexed = true;
    }
    auto at = x.children.begin();
    auto end = x.children.end();
    if (!x.firstAt.empty() && lineIndex >= 0) {
        if (size_t(lineIndex) + 1 >= x.firstAt.size()) return nullptr;
        end = x.children.begin() + x.firstAt[size_t(lineIndex) + 1];
        at = x.children.begin() + x.firstAt[size_t(lineIndex)];
    } else {
        at = std::lower_bound(at, end, lineIndex, [](const Indexes::Child& c, int line) { return c.line < line; });
    }
    for (; at != end && at->line == lineIndex; ++at)
        if (QStr_CmpNoCase(at->name.c_str(), name) == 0) return at->block;
    return nullptr;
}

namespace {

std::string UpperCopy(const char* text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int QScriptBlockClass::FindLabel(const char* label, int from)
{
    const QLineList& lines = StrList.Lines;
    if (!indexes_) indexes_ = std::make_unique<Indexes>();
    Indexes& x = *indexes_;
    if (!x.labelsIndexed || x.labelRevision != lines.Revision) {
        x.labels.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (const char* colon = std::strchr(lines[i].c_str(), ':')) x.labels.emplace_back(UpperCopy(colon + 1), int(i));
        }
        std::sort(x.labels.begin(), x.labels.end());
        x.labelRevision = lines.Revision;
        x.labelsIndexed = true;
    }
    // The lines whose text after the first ':' begins with the label stand together, in
    // groups of one text each ordered by line: the first line at or after `from` of each
    // group, and the least of those.
    const std::string key = UpperCopy(label ? label : "");
    int best = -1;
    auto at = std::lower_bound(x.labels.begin(), x.labels.end(), std::make_pair(key, -1));
    while (at != x.labels.end() && StartsWith(at->first, key)) {
        auto groupEnd = std::upper_bound(at, x.labels.end(), at->first,
                                         [](const std::string& text, const auto& entry) { return text < entry.first; });
        auto first = std::lower_bound(at, groupEnd, from, [](const auto& entry, int line) { return entry.second < line; });
        if (first != groupEnd && (best == -1 || first->second < best)) best = first->second;
        at = groupEnd;
    }
    return best;
}
