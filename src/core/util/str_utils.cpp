#include "core/util/str_utils.h"

#include "core/log.h"

#include <cstring>
#include <string>

namespace {

unsigned char Upper(char c) { return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : (unsigned char)c; }
unsigned char Lower(char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : (unsigned char)c; }

// Removes every character equal to c, in place.
void DeleteAll(char* text, char c)
{
    if (!text) return;
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (*in != c) *out++ = *in;
    *out = 0;
}

// The line work buffer and the statement being joined by QStr_ReadStatement.
char g_workLine[QSTR_WORK_SIZE + 1];
char g_statement[QSTR_WORK_SIZE + 1];

}  // namespace

void QStr_DelNewLines(char* text) { DeleteAll(text, '\n'); }

void QStr_DelSpaces(char* text) { DeleteAll(text, ' '); }

void QStr_CutComment(char* text)
{
    if (!text) return;
    if (char* comment = std::strstr(text, "//")) *comment = 0;
}

int QStr_IsNumber(const char* text)
{
    if (!text) return 1;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return 0;
    return 1;
}

int QStr_Split(const char* text, const char* separator, char* left, char* right)
{
    if (!text || !separator || !*separator) return 0;
    const char* at = std::strstr(text, separator);
    if (!at) return 0;
    // Copies first, so that either output may be the text itself.
    std::string before(text, size_t(at - text));
    std::string after(at + 1);
    if (left) std::memcpy(left, before.c_str(), before.size() + 1);
    if (right) std::memcpy(right, after.c_str(), after.size() + 1);
    return 1;
}

int QStr_CutAtColon(char* text, int maximum)
{
    if (!text || std::strlen(text) > size_t(maximum < 0 ? 0 : maximum)) return 0;
    char* colon = std::strchr(text, ':');
    if (!colon) return 0;
    *colon = 0;
    return 1;
}

int QStr_Find(const char* text, const char* pattern)
{
    if (!text || !pattern || !*pattern) return -1;
    unsigned char first = Upper(pattern[0]);
    int i = 0;
    while (text[i] && Upper(text[i]) != first) ++i;
    if (!text[i]) return -1;
    // Only here: a later occurrence of the first letter is never tried. A text that ends
    // inside the pattern is no match.
    int n = 0;
    for (; pattern[n]; ++n)
        if (!text[i + n] || Upper(text[i + n]) != Upper(pattern[n])) return -1;
    return i + n;
}

char* QStr_SubStr(char* out, const char* text, int from, int to)
{
    if (!out || !text || from < 0) return nullptr;
    size_t length = std::strlen(text);
    if (to >= 0 && length < size_t(to)) return nullptr;
    if (to < from) {
        out[0] = 0;
        return out;
    }
    size_t count = size_t(to - from + 1);
    if (size_t(to) >= length) count = length - size_t(from);  // the terminator ends it
    std::memmove(out, text + from, count);
    out[count] = 0;
    return out;
}

void QStr_GetArgs(const char* line, char* arg1, char* arg2, char* arg3, char* arg4)
{
    char* args[4] = {arg1, arg2, arg3, arg4};
    for (char* a : args)
        if (a) a[0] = 0;
    if (!line) return;
    int p = QStr_Find(line, "(");
    if (p < 0) return;
    int length = int(std::strlen(line));
    const char* lastClose = std::strrchr(line, ')');
    int e = lastClose ? int(lastClose - line) : -1;
    // A last ')' before the first '(' counts as none.
    bool closed = e >= p;
    int limit = closed ? e : length;

    std::string text(line);
    int start = p;
    for (int k = 0; k < 4; ++k) {
        if (k < 3) {
            int comma = -1;
            for (int j = start; j < limit; ++j) {
                if (text[size_t(j)] == ',') {
                    comma = j;
                    break;
                }
            }
            if (comma >= 0) {
                if (args[k]) {
                    std::memcpy(args[k], text.c_str() + start, size_t(comma - start));
                    args[k][comma - start] = 0;
                }
                start = comma + 1;
                continue;
            }
        }
        // The argument with no closing ',' runs to before the last ')' (empty without one).
        if (closed && args[k]) {
            std::memcpy(args[k], text.c_str() + start, size_t(e - start));
            args[k][e - start] = 0;
        }
        return;
    }
}

int QStr_ReadStatement(QTextHandle handle, QStatementText& out, int maximum)
{
    if (maximum < 0 || maximum > QSTR_WORK_SIZE) {
        WriteLog("QStr_ReadStatement(): Error! line length %d > %d\n", maximum, QSTR_WORK_SIZE);
        return 0;
    }
    size_t joined = 0;
    g_statement[0] = 0;
    while (!QPackScriptLinesArrrayClass::feof_(handle)) {
        if (!QPackScriptLinesArrrayClass::fgets_(g_workLine, maximum, handle)) break;
        QStr_DelNewLines(g_workLine);
        QStr_DelSpaces(g_workLine);
        QStr_CutComment(g_workLine);
        if (g_workLine[0] == '}') {
            std::memcpy(out.Text, g_workLine, std::strlen(g_workLine) + 1);
            return 1;
        }
        const char* lastSemicolon = std::strrchr(g_workLine, ';');
        size_t take = lastSemicolon ? size_t(lastSemicolon - g_workLine) : std::strlen(g_workLine);
        if (joined + take > size_t(QStatementText::Capacity)) {
            WriteLog("QStr_ReadStatement(): Error! statement longer than %d characters\n", QSTR_WORK_SIZE);
            return 0;
        }
        std::memcpy(g_statement + joined, g_workLine, take);
        joined += take;
        g_statement[joined] = 0;
        if (lastSemicolon) {
            std::memcpy(out.Text, g_statement, joined + 1);
            return 1;
        }
    }
    return 0;
}

int QStr_CmpNoCase(const char* a, const char* b)
{
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    for (;; ++a, ++b) {
        int ca = Lower(*a), cb = Lower(*b);
        if (ca != cb) return ca - cb;
        if (!ca) return 0;
    }
}

const char* QStr_FindNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern) return nullptr;
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p && *t && Lower(*t) == Lower(*p)) {
            ++t;
            ++p;
        }
        if (!*p) return start;
        if (!*start) return nullptr;
    }
}

void QStr_GetFileName(const char* path, char* out)
{
    if (!out) return;
    if (!path) {
        out[0] = 0;
        return;
    }
    const char* from = path;
    if (path[0] == '.' && path[1] == '\\') {
        from = path + 2;
    } else if (const char* slash = std::strrchr(path, '\\')) {
        from = slash + 1;
    }
    std::memmove(out, from, std::strlen(from) + 1);
}

void QStr_GetRelativePath(const char* base, const char* name, char* out)
{
    if (!out) return;
    out[0] = 0;
    if (!name) return;
    if (!base) base = "";
    size_t i = 0;
    while (name[i] && base[i] && Upper(name[i]) == Upper(base[i])) ++i;
    size_t j = 0;
    for (; name[i + j]; ++j) out[j] = char(Upper(name[i + j]));
    out[j] = 0;
}
