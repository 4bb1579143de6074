// Named script values: the global variables, the inventory items and the exit flag of a
// cell all answer to the same four operations, through which the script's conditions and
// assignments work.
#pragma once
#include "core/util/ptr_array.h"

#include <string>
#include <unordered_map>

class QVariableClass {
public:
    enum { TYPE_INT = 1, TYPE_BOOL = 2, TYPE_PREDMET = 3, TYPE_TEXT = 4 };
    // The lengths that names and text values have always been held to; longer texts are
    // cut there, with a log line.
    static constexpr size_t MaxNameLength = 24;
    static constexpr size_t MaxTextLength = 26;

    QVariableClass() = default;
    virtual ~QVariableClass() = default;

    // Each takes its argument as written and compares or stores it upper-cased; the caller's
    // text is left as it was.
    virtual int Set(const char* text);
    virtual int Equals(const char* text) const;
    virtual int IsGreater(const char* text) const;
    virtual int IsLess(const char* text) const;

    // A name is changed through SetName, which counts the changes for the lists' indexes.
    void SetName(const char* name);
    static unsigned NameChanges() { return nameChanges_; }

    std::string Name = "0";
    std::string TextValue;  // upper-cased
    int Type = TYPE_BOOL;
    int Value = 0;

private:
    static inline unsigned nameChanges_ = 0;
};

class QVariableArrayClass : public QPtrArrayClass<QVariableClass> {
public:
    // The first variable of that name, compared without regard to case; null when none.
    // Names are looked up in an index built at the first lookup after the list or a
    // variable's name changed.
    QVariableClass* GetVariableByName(const char* name);

private:
    void BuildIndex();

    // Lower-cased name -> index of the first variable of that name.
    std::unordered_map<std::string, int> index_;
    unsigned indexedGeneration_ = 0;
    unsigned indexedNameChanges_ = 0;
    bool indexed_ = false;
    std::string key_;  // the lower-cased name looked up
};

