// Any bytes as a file pack and as a script pack: the readers either refuse them or give
// entries that lie wholly inside the mapped file, and nothing is read outside it.
#include "fuzz_support.h"

#include "core/pack/pack_scene_files.h"
#include "core/pack/pack_scene_scripts.h"
#include "core/util/str_utils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteInput("input.pvd", data, size);

    static QPackSceneFiles files;
    if (files.Load("input.pvd")) {
        fuzz::Check(files.isError == 0 && files.dwNumFiles <= QPackSceneFiles::MaxFiles);
        const BYTE* begin = files.Get_ptr();
        const BYTE* end = begin + files.GetSize();
        unsigned sum = 0;
        for (DWORD i = 0; i < files.dwNumFiles; ++i) {
            fuzz::Check(std::strlen(files.FileNames[i]) < 128);
            const BYTE* p = files.FilePtrs[i];
            DWORD n = files.FileSizes[i];
            fuzz::Check(p >= begin && p <= end && n <= DWORD(end - p));
            for (DWORD k = 0; k < n; ++k) sum += p[k];
            // A stored name may hold a backslash, and then cannot be looked up by itself.
            if (const BYTE* found = files.GetMemPtr4File(files.FileNames[i]))
                fuzz::Check(found >= begin && files.GetSize4File(found) <= DWORD(end - found));
        }
        (void)sum;
    } else {
        fuzz::Check(files.isError == 1 && files.dwNumFiles == 0 && !files.Get_ptr());
    }
    files.Close();

    static QPackSceneScripts scripts;
    if (scripts.Load("input.pvd")) {
        fuzz::Check(scripts.isError == 0 && DWORD(scripts.Size()) == scripts.dwNumFiles);
        char line[1001];
        for (DWORD i = 0; i < scripts.dwNumFiles; ++i) {
            QPackScriptLinesArrrayClass* lines = scripts.GetElem(int(i));
            fuzz::Check(lines != nullptr);
            lines->ReadIndex = 0;
            while (!QPackScriptLinesArrrayClass::feof_(lines)) {
                QPackScriptLinesArrrayClass::fgets_(line, 1000, lines);
                fuzz::Check(std::strlen(line) <= 1000);
            }
            lines->ReadIndex = 0;
            scripts.GetLines4File(scripts.FileNames[i]);
            static QStatementText statement;
            char args[4][QSTR_WORK_SIZE + 1];
            while (QStr_ReadStatement(lines, statement, 1000)) {
                fuzz::Check(std::strlen(statement.Text) <= QStatementText::Capacity);
                QStr_GetArgs(statement.Text, args[0], args[1], args[2], args[3]);
            }
        }
    } else {
        fuzz::Check(scripts.isError == 1 && scripts.dwNumFiles == 0 && scripts.Size() == 0);
    }
    scripts.Clear();
    return 0;
}
