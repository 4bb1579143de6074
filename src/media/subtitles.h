// Subtitles: a text file of frame ranges, each with up to four lines to show while a film
// or a scene animation is inside the range.
#pragma once

// One entry: its frame range and its text, cut into the lines to show.
struct QSubTitreStruct {
    // Lines[0] is Text; each '$' of Text becomes the end of a line, and the lines after
    // the first three of them start the next lines. The walk stops at the fourth '$' and at
    // a '$' followed by another or by the end, so "$$" (an empty line of the file) ends what
    // is shown. Lines without a text point to EmptyLine.
    void SplitLines();

    int StartCadr = 0;
    int EndCadr = 0;  // inclusive
    char EmptyLine = 0;
    char Text[503] = {};
    char* Lines[4] = {&EmptyLine, &EmptyLine, &EmptyLine, &EmptyLine};
};

class QSubTitres {
public:
    // Reads the file (plain text, lines of at most 999 characters). A file that cannot be
    // opened, is empty or is malformed gives an object without entries.
    explicit QSubTitres(const char* fileName);
    ~QSubTitres();
    QSubTitres(const QSubTitres&) = delete;
    QSubTitres& operator=(const QSubTitres&) = delete;

    // The first entry in file order whose range holds the frame, or null.
    QSubTitreStruct* GetSubTitre4Frame(int frame);
    // Deletes every entry; the capacity stays.
    void Clear();

    // The longest start and end numbers and entry text the file may give; what is longer
    // is cut, with a log line.
    static constexpr int MaxCadrText = 49;
    static constexpr int MaxText = 499;

    int AllocElm = 0;
    int MaxElm = 0;
    QSubTitreStruct** PtrArray = nullptr;

private:
    void Add(QSubTitreStruct* entry);
};
