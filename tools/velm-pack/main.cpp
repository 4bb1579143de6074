// velm-pack: writes the pack archives the engine reads, and lists or extracts what a pack
// holds through the engine's own readers.
//
//   velm-pack files OUT FILE...       a file pack (".pvd", ".psp") of the files as they are
//   velm-pack scripts OUT.psc FILE... a script pack of the text files as arrays of lines
//   velm-pack list PACK               a heading, then one line per entry: name, tab, size
//                                     (bytes in a file pack, lines in a script pack)
//   velm-pack extract PACK NAME       the entry to standard output (lines joined by "\n")
//
// A pack is written to a temporary file beside OUT and renamed over it when complete, so
// an error leaves no half-written pack.
#include "core/pack/pack_scene_files.h"
#include "core/pack/pack_scene_scripts.h"
#include "core/pack/pack_xor.h"
#include "core/util/str_utils.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    std::string name;
    std::string data;                // file pack
    std::vector<std::string> lines;  // script pack
};

int Fail(const std::string& message)
{
    std::cerr << "velm-pack: " << message << "\n";
    return 1;
}

const char* const kUsage =
    "usage: velm-pack files OUT FILE...        writes a file pack (.pvd, .psp) of the files\n"
    "       velm-pack scripts OUT.psc FILE...  writes a script pack of the text files\n"
    "       velm-pack list PACK                lists the entries with their sizes\n"
    "       velm-pack extract PACK NAME        writes one entry to standard output\n"
    "A PACK whose name ends in .psc is read as a script pack, any other as a file pack.\n";

// A wrong command line: what was wrong, then the usage, on stderr.
int Usage(const std::string& what)
{
    std::cerr << "velm-pack: " << what << "\n" << kUsage;
    return 2;
}

// Whether the pack can be opened at all, so that a missing file is not reported as a file
// of the wrong kind.
bool CanOpen(const std::string& path, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (in) return true;
    why = path + ": " + std::strerror(errno);
    return false;
}

std::string NotAPack(const std::string& path, bool scripts)
{
    return path + (scripts ? ": not a script pack (or a damaged one); a name ending in .psc is read as a script pack"
                           : ": not a file pack (or a damaged one); a script pack's name ends in .psc");
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

std::string FileNamePart(const std::string& path)
{
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Lines without their ends ("\n" or "\r\n"); a last line without an end still counts.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

void PutDWord(std::string& out, std::uint32_t value)
{
    value ^= QPACK_KEY32;
    for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
}

void PutBlock(std::string& out, std::string block)
{
    QPack_XOR_Decode(block.data(), DWORD(block.size()));
    out += block;
}

int WritePack(const std::string& out, const std::vector<Entry>& entries, bool scripts)
{
    std::string bytes;
    PutDWord(bytes, std::uint32_t(entries.size()));
    for (const Entry& e : entries) {
        std::string block(128, '\0');
        std::memcpy(block.data(), e.name.data(), e.name.size());
        PutBlock(bytes, block);
    }
    for (const Entry& e : entries) {
        if (scripts) {
            PutDWord(bytes, std::uint32_t(e.lines.size()));
            for (const std::string& line : e.lines) {
                PutDWord(bytes, std::uint32_t(line.size()));
                PutBlock(bytes, line);
            }
        } else {
            PutDWord(bytes, std::uint32_t(e.data.size()));
            bytes += e.data;
        }
        if (bytes.size() > 0xFFFFFFFFull) return Fail(out + ": the pack would exceed 4 GiB");
    }
    std::string temp = out + ".tmp-" + std::to_string(getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return Fail(out + ": cannot write");
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        return Fail(out + ": cannot write");
    }
    return 0;
}

int Build(bool scripts, const std::string& out, const std::vector<std::string>& inputs)
{
    size_t limit = scripts ? QPackSceneScripts::MaxFiles : QPackSceneFiles::MaxFiles;
    if (inputs.size() > limit) return Fail("too many entries: " + std::to_string(inputs.size()) + " > " + std::to_string(limit));
    std::vector<Entry> entries;
    for (const std::string& path : inputs) {
        Entry e;
        e.name = FileNamePart(path);
        if (e.name.empty()) return Fail(path + ": no file name");
        if (e.name.size() > 127) return Fail(path + ": the name is longer than 127 characters");
        std::string bytes;
        if (!ReadWhole(path, bytes)) return Fail(path + ": cannot read: " + std::strerror(errno));
        if (bytes.size() > 0xFFFFFFFFull) return Fail(path + ": larger than 4 GiB");
        if (scripts) {
            e.lines = SplitLines(bytes);
            for (size_t i = 0; i < e.lines.size(); ++i)
                if (e.lines[i].size() > QScriptLineStruct::MaxLength)
                    return Fail(path + ": line " + std::to_string(i + 1) + " is longer than 1024 characters");
        } else {
            e.data = std::move(bytes);
        }
        entries.push_back(std::move(e));
    }
    return WritePack(out, entries, scripts);
}

bool IsScriptPack(const std::string& path)
{
    return path.size() >= 4 && QStr_CmpNoCase(path.c_str() + path.size() - 4, ".psc") == 0;
}

int List(const std::string& path)
{
    std::string why;
    if (!CanOpen(path, why)) return Fail(why);
    if (IsScriptPack(path)) {
        static QPackSceneScripts pack;
        if (!pack.Load(path.c_str())) return Fail(NotAPack(path, true));
        std::cout << "name\tlines\n";
        for (DWORD i = 0; i < pack.dwNumFiles; ++i)
            std::cout << pack.FileNames[i] << "\t" << pack.GetElem(int(i))->Size() << "\n";
        return 0;
    }
    static QPackSceneFiles pack;
    if (!pack.Load(path.c_str())) return Fail(NotAPack(path, false));
    std::cout << "name\tbytes\n";
    for (DWORD i = 0; i < pack.dwNumFiles; ++i) std::cout << pack.FileNames[i] << "\t" << pack.FileSizes[i] << "\n";
    return 0;
}

int Extract(const std::string& path, const std::string& name)
{
    std::string why;
    if (!CanOpen(path, why)) return Fail(why);
    if (IsScriptPack(path)) {
        static QPackSceneScripts pack;
        if (!pack.Load(path.c_str())) return Fail(NotAPack(path, true));
        QPackScriptLinesArrrayClass* lines = pack.GetLines4File(name.c_str());
        if (!lines) return Fail(path + ": no entry " + name);
        for (int i = 0; i < lines->Size(); ++i) {
            if (i) std::cout << "\n";
            std::cout.write(lines->GetElem(i)->Text, std::streamsize(lines->GetElem(i)->Length));
        }
        return std::cout.flush() ? 0 : 1;
    }
    static QPackSceneFiles pack;
    if (!pack.Load(path.c_str())) return Fail(NotAPack(path, false));
    const BYTE* data = pack.GetMemPtr4File(name.c_str());
    if (!data) return Fail(path + ": no entry " + name);
    std::cout.write(reinterpret_cast<const char*>(data), std::streamsize(pack.GetSize4File(data)));
    return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "files" || command == "scripts") {
        if (args.size() < 3) return Usage(command + " needs the pack to write and at least one file");
        return Build(command == "scripts", args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (command == "list") {
        if (args.size() != 2) return Usage("list takes one pack");
        return List(args[1]);
    }
    if (command == "extract") {
        if (args.size() != 3) return Usage("extract takes a pack and an entry name");
        return Extract(args[1], args[2]);
    }
    return Usage("unknown command: " + command);
}
