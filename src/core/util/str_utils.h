// The text helpers every reader of the engine's text formats uses. Their exact rules shape
// the formats themselves (Settings.ini, GlobalSettings.def, Predmets.prd, scene
// descriptions, cell records, script lines, save files), including the places where they
// differ from an ordinary string search. NUL-terminated 8-bit text; case folding is of
// a-z and A-Z only.
#pragma once
#include "core/pack/pack_script_lines.h"

// Longest statement QStr_ReadStatement joins, and longest line it reads, in characters.
constexpr int QSTR_WORK_SIZE = 5000;

// What QStr_ReadStatement reads into: room for the longest statement it joins and its
// terminator.
struct QStatementText {
    static constexpr int Capacity = QSTR_WORK_SIZE;  // characters, the terminator aside
    char Text[Capacity + 1] = {};
};

// Removes every '\n'; '\r' and all else stay.
void QStr_DelNewLines(char* text);
// Removes every blank (0x20); tabs stay.
void QStr_DelSpaces(char* text);
// Cuts the text before its first "//".
void QStr_CutComment(char* text);
// 1 when every character is a digit (the empty text too), else 0.
int QStr_IsNumber(const char* text);
// At the first (case-sensitive) occurrence of the separator: left := the text before it,
// right := the text after the separator's FIRST character; 1. No occurrence (or an empty
// separator): 0, nothing written.
int QStr_Split(const char* text, const char* separator, char* left, char* right);
// A text no longer than the maximum is cut before its first ':' (1); otherwise, or
// without ':', 0 and unchanged.
int QStr_CutAtColon(char* text, int maximum);
// Case-insensitive; only the first occurrence of the pattern's first letter is tried.
// The index just past the match, or -1 (also for the empty pattern).
int QStr_Find(const char* text, const char* pattern);
// out := text[from..to] (inclusive) and out; null (out untouched) when the text is shorter
// than `to` characters or from is negative; to < from gives the empty text.
char* QStr_SubStr(char* out, const char* text, int from, int to);
// The four arguments of a command line: from the first '(' to the last ')', cut at the
// first three ','; the fourth keeps any further commas. Each output is emptied first and
// must hold the line's length plus one.
void QStr_GetArgs(const char* line, char* arg1, char* arg2, char* arg3, char* arg4);
// Joins cleaned lines (newlines and blanks removed, cut at "//") into one statement that
// ends before the last ';' of a line; a line beginning with '}' comes back by itself.
// 1 with the statement in out; 0 at the end of the input (out untouched), or (logged)
// when the maximum line length or the statement does not fit QSTR_WORK_SIZE.
int QStr_ReadStatement(QTextHandle handle, QStatementText& out, int maximum);
// Lower-cased comparison byte by byte as unsigned characters; <0, 0, >0. A null operand
// is smaller than any text; two nulls are equal.
int QStr_CmpNoCase(const char* a, const char* b);
// Where the pattern occurs in the text without regard to case, or null.
const char* QStr_FindNoCase(const char* text, const char* pattern);
// ".\rest" gives "rest"; any other path what follows its last '\' (the whole path when it
// has none). '/' is no separator. out must hold the path.
void QStr_GetFileName(const char* path, char* out);
// out := the upper-cased name from the first position where it differs from the base (or
// from where one of them ends). out must hold the name.
void QStr_GetRelativePath(const char* base, const char* name, char* out);
