#include "platform/d3dx8/xfile_parse.h"

#include "platform/d3dx8/d3dx8_core.h"

#include <cstdlib>
#include <cstring>

namespace d3dx::xfile {

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exporters name instances "Frame 1 {" and "Mesh 1_mShape {", and refer to them as
// "{ 1_mShape }": right after a type, a run of name characters that the object's brace
// follows is its name, and so is the run alone inside a reference's braces, whatever it
// starts with. Data values are always followed by a separator, never by a brace.
bool IsInstanceName(const char* text, std::size_t size, std::size_t p, const std::vector<Token>& tokens,
                    std::size_t* end)
{
    const std::size_t n = tokens.size();
    const bool afterType = n >= 1 && tokens[n - 1].kind == Token::Name;
    const bool inReference = n >= 1 && tokens[n - 1].kind == Token::OpenBrace &&
                             (n < 2 || tokens[n - 2].kind != Token::Name);
    if (!afterType && !inReference) return false;
    std::size_t q = p;
    while (q < size && IsNameChar(text[q])) ++q;
    std::size_t r = q;
    while (r < size && (text[r] == ' ' || text[r] == '\t' || text[r] == '\r' || text[r] == '\n')) ++r;
    if (r >= size || text[r] != (afterType ? '{' : '}')) return false;
    *end = q;
    return true;
}

}  // namespace

HRESULT TokenizeText(const char* text, std::size_t size, std::vector<Token>* tokens)
{
    std::size_t p = 0;
    while (p < size) {
        const char c = text[p];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\f' || c == '\v') {
            ++p;
        } else if (c == '#' || (c == '/' && p + 1 < size && text[p + 1] == '/')) {
            while (p < size && text[p] != '\n') ++p;
        } else if (c == '{') {
            tokens->push_back({Token::OpenBrace});
            ++p;
        } else if (c == '}') {
            tokens->push_back({Token::CloseBrace});
            ++p;
        } else if (c == '<') {
            const std::size_t end = std::string_view(text + p, size - p).find('>');
            if (end == std::string_view::npos) return D3DXERR_INVALIDDATA;
            tokens->push_back({Token::Guid});
            p += end + 1;
        } else if (c == '"') {
            std::size_t q = p + 1;
            while (q < size && text[q] != '"') ++q;
            if (q >= size) return D3DXERR_INVALIDDATA;
            tokens->push_back({Token::String, 0.0, std::string(text + p + 1, q - p - 1)});
            p = q + 1;
        } else if (c == '[' || c == ']') {
            ++p;  // only inside templates: array bounds and restrictions
        } else if (c == '.' && std::string_view(text + p, size - p).substr(0, 3) == "...") {
            p += 3;  // the "[...]" of an open template
        } else if (std::size_t nameEnd = 0; IsDigit(c) && IsInstanceName(text, size, p, *tokens, &nameEnd)) {
            tokens->push_back({Token::Name, 0.0, std::string(text + p, nameEnd - p)});
            p = nameEnd;
        } else if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
            // strtod needs a terminated copy: the number ends at the first character that
            // cannot belong to one.
            std::size_t q = p;
            while (q < size && (IsDigit(text[q]) || text[q] == '-' || text[q] == '+' || text[q] == '.' ||
                                text[q] == 'e' || text[q] == 'E'))
                ++q;
            const std::string number(text + p, q - p);
            char* end = nullptr;
            const double value = std::strtod(number.c_str(), &end);
            if (end != number.c_str() + number.size()) return D3DXERR_INVALIDDATA;
            tokens->push_back({Token::Number, value});
            p = q;
        } else if (IsNameStart(c)) {
            std::size_t q = p;
            while (q < size && IsNameChar(text[q])) ++q;
            std::string name(text + p, q - p);
            if (name == "template")
                tokens->push_back({Token::Template});
            else
                tokens->push_back({Token::Name, 0.0, std::move(name)});
            p = q;
        } else {
            return D3DXERR_INVALIDDATA;
        }
    }
    return D3D_OK;
}

}  // namespace d3dx::xfile
