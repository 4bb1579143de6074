#include "media/subtitles.h"

#include "core/log.h"
#include "core/util/str_utils.h"
#include "platform/win32/crt_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A frame number of the file: decimal as atoi reads it, held to the int range so that an
// overlong number cannot overflow.
int CadrNumber(const std::string& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// The pending entry of the reader: its start and end texts and its text so far.
struct PendingEntry {
    std::string start;
    std::string end;
    std::string text;
    bool textCut = false;
};

void CutCadrText(const char* fileName, const char* which, std::string& text)
{
    if (int(text.size()) <= QSubTitres::MaxCadrText) return;
    WriteLog("QSubTitres::QSubTitres(%s): Error! %s text \"%.49s...\" is longer than %d characters, cut!\n",
             fileName, which, text.c_str(), QSubTitres::MaxCadrText);
    text.resize(QSubTitres::MaxCadrText);
}

}  // namespace

void QSubTitreStruct::SplitLines()
{
    Lines[0] = Text;
    Lines[1] = Lines[2] = Lines[3] = &EmptyLine;
    int separators = 0;
    for (char* p = Text; p < Text + sizeof Text && *p; ++p) {
        if (*p != '$') continue;
        *p = 0;
        ++separators;
        if (separators == 4 || p[1] == '$' || p[1] == 0) break;
        Lines[separators] = p + 1;
    }
}

QSubTitres::QSubTitres(const char* fileName)
{
    FILE* file = crt::fopen(fileName, "rt");
    if (!file) {
        WriteLog("QSubTitres::QSubTitres(%s): Error fopen()!\n", fileName);
        return;
    }
    char line[1000];
    if (!std::fgets(line, sizeof line, file)) {
        WriteLog("QSubTitres::QSubTitres(%s): Error! : file is empty!\n", fileName);
        std::fclose(file);
        return;
    }
    AllocElm = 100;
    PtrArray = new QSubTitreStruct*[AllocElm];

    PendingEntry pending;
    auto store = [&] {
        CutCadrText(fileName, "StartCadr", pending.start);
        CutCadrText(fileName, "EndCadr", pending.end);
        auto* entry = new QSubTitreStruct;
        entry->StartCadr = CadrNumber(pending.start);
        entry->EndCadr = CadrNumber(pending.end);
        entry->EmptyLine = 0;
        std::memcpy(entry->Text, pending.text.c_str(), pending.text.size() + 1);
        entry->SplitLines();
        Add(entry);
    };
    auto reject = [&] {
        Clear();
        std::fclose(file);
    };

    do {
        if (line[0] == '/' && line[1] == '/') continue;
        QStr_DelNewLines(line);
        QStr_CutComment(line);
        if (std::strstr(line, "StartCadr")) {
            if (!pending.start.empty()) {
                store();
                pending = PendingEntry{};
            }
            char copy[sizeof line];
            std::strcpy(copy, line);
            QStr_DelSpaces(copy);
            if (const char* start = std::strstr(copy, "StartCadr:")) {
                start += std::strlen("StartCadr:");
                const char* comma = std::strchr(start, ',');
                if (!comma) {
                    WriteLog("QSubTitres::QSubTitres(%s): Error! \",\" comes short comma after \"StartCadr:...\" !\n",
                             fileName);
                    reject();
                    return;
                }
                pending.start.assign(start, comma);
            }
            const char* end = std::strstr(copy, "EndCadr:");
            if (!end) {
                WriteLog("QSubTitres::QSubTitres(%s): Error! no \"EndCadr:\"!!\n", fileName);
                reject();
                return;
            }
            pending.end = end + std::strlen("EndCadr:");
            continue;
        }
        if (pending.textCut) continue;
        pending.text += line;
        pending.text += '$';
        if (int(pending.text.size()) > MaxText) {
            WriteLog("QSubTitres::QSubTitres(%s): Error! the text of an entry is longer than %d characters, cut!\n",
                     fileName, MaxText);
            pending.text.resize(MaxText);
            pending.textCut = true;
        }
    } while (std::fgets(line, sizeof line, file));

    if (!pending.start.empty()) store();
    std::fclose(file);
}

QSubTitres::~QSubTitres()
{
    Clear();
    delete[] PtrArray;
}

void QSubTitres::Add(QSubTitreStruct* entry)
{
    if (MaxElm >= AllocElm) {
        auto** grown = new QSubTitreStruct*[AllocElm + 100];
        for (int i = 0; i < MaxElm; ++i) grown[i] = PtrArray[i];
        delete[] PtrArray;
        PtrArray = grown;
        AllocElm += 100;
    }
    PtrArray[MaxElm++] = entry;
}

QSubTitreStruct* QSubTitres::GetSubTitre4Frame(int frame)
{
    for (int i = 0; i < MaxElm; ++i)
        if (PtrArray[i]->StartCadr <= frame && frame <= PtrArray[i]->EndCadr) return PtrArray[i];
    return nullptr;
}

void QSubTitres::Clear()
{
    for (int i = 0; i < MaxElm; ++i) delete PtrArray[i];
    MaxElm = 0;
}
