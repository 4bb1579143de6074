#include "scene/variable.h"

#include "core/log.h"
#include "core/util/str_utils.h"
#include "scene/scene_text.h"

namespace {

// What IsGreater and IsLess accept as a number: a value that is not 0, or a text whose
// first character is '0'.
bool ReadsAsNumber(const char* text, int& value)
{
    value = QScene_ToInt(text);
    return value != 0 || text[0] == '0';
}

}  // namespace

void QVariableClass::SetName(const char* name)
{
    ++nameChanges_;
    Name = name ? name : "";
    if (Name.size() > MaxNameLength) {
        WriteLog("QVariableClass::SetName(): Error! Name {%s} is longer than %d characters: cut\n",
                 Name.c_str(), int(MaxNameLength));
        Name.resize(MaxNameLength);
    }
}

int QVariableClass::Set(const char* text)
{
    std::string upper = QScene_Upper(text);
    TextValue.clear();
    if (upper == "TRUE") {
        Type = TYPE_BOOL;
        Value = 1;
    } else if (upper == "FALSE") {
        Type = TYPE_BOOL;
        Value = 0;
    } else if (QStr_IsNumber(upper.c_str())) {
        Type = TYPE_INT;
        Value = QScene_ToInt(upper.c_str());
    } else {
        Type = TYPE_TEXT;
        Value = 0;
        TextValue = upper;
        if (TextValue.size() > MaxTextLength) {
            WriteLog("QVariableClass::Set(): Error! Value {%s} of [%s] is longer than %d characters: cut\n",
                     upper.c_str(), Name.c_str(), int(MaxTextLength));
            TextValue.resize(MaxTextLength);
        }
    }
    return 1;
}

int QVariableClass::Equals(const char* text) const
{
    std::string upper = QScene_Upper(text);
    if (upper == "TRUE") return Type == TYPE_BOOL && Value == 1;
    if (upper == "FALSE") return Type == TYPE_BOOL && Value == 0;
    if (QStr_IsNumber(upper.c_str())) return Type == TYPE_INT && Value == QScene_ToInt(upper.c_str());
    return Type == TYPE_TEXT && QStr_CmpNoCase(TextValue.c_str(), upper.c_str()) == 0;
}

int QVariableClass::IsGreater(const char* text) const
{
    int number = 0;
    if (Type != TYPE_INT || !text || !ReadsAsNumber(text, number)) return 0;
    return Value > number;
}

int QVariableClass::IsLess(const char* text) const
{
    int number = 0;
    if (Type != TYPE_INT || !text || !ReadsAsNumber(text, number)) return 0;
    return Value < number;
}

namespace {

void LowerInto(std::string& out, const char* text)
{
    out.assign(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

}  // namespace

void QVariableArrayClass::BuildIndex()
{
    index_.clear();
    std::string key;
    for (int i = 0; i < Size(); ++i) {
        const QVariableClass* variable = (*this)[i];
        if (!variable) continue;
        LowerInto(key, variable->Name.c_str());
        index_.emplace(key, i);  // a later namesake keeps the first
    }
    indexedGeneration_ = Generation;
    indexedNameChanges_ = QVariableClass::NameChanges();
    indexed_ = true;
}

QVariableClass* QVariableArrayClass::GetVariableByName(const char* name)
{
    if (!name) return nullptr;
    if (!indexed_ || indexedGeneration_ != Generation || indexedNameChanges_ != QVariableClass::NameChanges())
        BuildIndex();
    LowerInto(key_, name);
    auto found = index_.find(key_);
    if (found == index_.end()) return nullptr;
    QVariableClass* variable = (*this)[found->second];
    if (variable && QStr_CmpNoCase(variable->Name.c_str(), name) == 0) return variable;
    // A name changed after the variable was listed: the index is rebuilt from the names now held.
    BuildIndex();
    found = index_.find(key_);
    return found == index_.end() ? nullptr : (*this)[found->second];
}
