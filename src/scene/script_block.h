// Scripts: blocks of script lines whose "if(" and "else" lines each own a child block with
// their body. The running script of the main object points to one of them.
#pragma once
#include "core/pack/pack_script_lines.h"
#include "core/util/ptr_array.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A list of text lines. It reads as a vector, while every change goes through the members
// below, which count it, so that an index over the lines knows when it is out of date.
class QLineList : public std::vector<std::string> {
    using Base = std::vector<std::string>;

public:
    QLineList() = default;
    QLineList(std::initializer_list<std::string> lines) : Base(lines) {}
    QLineList(const QLineList& other) : Base(other) {}
    QLineList& operator=(const QLineList& other)
    {
        Base::operator=(other);
        ++Revision;
        return *this;
    }
    QLineList& operator=(const Base& lines)
    {
        Base::operator=(lines);
        ++Revision;
        return *this;
    }
    QLineList& operator=(std::initializer_list<std::string> lines)
    {
        Base::operator=(lines);
        ++Revision;
        return *this;
    }

    void push_back(std::string line)
    {
        Base::push_back(std::move(line));
        ++Revision;
    }
    void clear()
    {
        Base::clear();
        ++Revision;
    }
    void resize(size_type count)
    {
        Base::resize(count);
        ++Revision;
    }
    void pop_back()
    {
        Base::pop_back();
        ++Revision;
    }

    // Reading only: a line is changed by putting the list together again.
    const_reference operator[](size_type index) const { return Base::operator[](index); }
    const_reference at(size_type index) const { return Base::at(index); }
    const_reference front() const { return Base::front(); }
    const_reference back() const { return Base::back(); }
    const_iterator begin() const { return Base::begin(); }
    const_iterator end() const { return Base::end(); }
    const value_type* data() const { return Base::data(); }

    // Counts the changes.
    unsigned Revision = 0;
};

struct QStrListStruct {
    QLineList Lines;
    std::string CurrLineText;  // the copy of the line being executed
};

class QScriptClass {
public:
    // The length that block names have always been held to.
    static constexpr size_t MaxNameLength = 51;

    QScriptClass() = default;
    virtual ~QScriptClass() = default;
    virtual int CreateFromFile(const char* name, QTextHandle handle, int indexInParent) = 0;

    // A name is changed through SetName, which counts the changes for the blocks' indexes.
    void SetName(const char* name);
    static unsigned NameChanges() { return nameChanges_; }

    std::string Name;
    QStrListStruct StrList;

private:
    static inline unsigned nameChanges_ = 0;
};

class QScriptBlockClass;

class QScriptArrayClass : public QPtrArrayClass<QScriptBlockClass> {};

class QScriptBlockClass : public QScriptClass, public QScriptArrayClass {
public:
    QScriptBlockClass();
    ~QScriptBlockClass() override;

    // Reads the block from the handle: its opening line is skipped, its body read up to the
    // line that closes it, each "if(" and "else" body into a child of its own. Always 1.
    int CreateFromFile(const char* name, QTextHandle handle, int indexInParent) override;
    // The first child of that name (without regard to case) whose line in this block is
    // lineIndex; null when none. Children are found through an index by their line, built
    // at the first lookup after the children or a block's name changed; a child's line is
    // given when it is read.
    QScriptBlockClass* GetScript(const char* name, int lineIndex);
    // The index of the first line at or after `from` in which QStr_Find finds ":" and the
    // label (so the line's first ':' begins it, without regard to case); -1 when none. Lines
    // are found through an index by the text after their first ':', built at the first
    // search after the lines changed.
    int FindLabel(const char* label, int from);
    // Name, lines and children emptied.
    void Empty();

    int nLineInParent = 0;
    int nCurrLine = 0;
    QScriptBlockClass* pReturnScript = nullptr;
    int isRunElse = 0;
    int isTemporary = 0;
    int nLinesCount = 0;

private:
    int Read(const char* name, QTextHandle handle, int indexInParent, int nesting);

    struct Indexes;
    // Made at the first lookup, so that a block that is never searched (most bodies) stays small.
    std::unique_ptr<Indexes> indexes_;
};
