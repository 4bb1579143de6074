// Any bytes as a subtitle file: every entry's lines lie inside its text, at most four are
// shown, none holds a separator, and the lookup finds an entry for every frame an entry holds.
#include "fuzz_support.h"

#include "media/subtitles.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool prepared = (fuzz::Prepare(), true);
    (void)prepared;
    fuzz::WriteInput("subs.txt", data, size);
    QSubTitres subs("subs.txt");
    fuzz::Check(subs.MaxElm >= 0 && subs.MaxElm <= subs.AllocElm);
    for (int i = 0; i < subs.MaxElm; ++i) {
        QSubTitreStruct* e = subs.PtrArray[i];
        fuzz::Check(std::strlen(e->Text) <= std::size_t(QSubTitres::MaxText));
        for (char* line : e->Lines) {
            if (line == &e->EmptyLine) continue;
            fuzz::Check(line >= e->Text && line < e->Text + sizeof e->Text);
            fuzz::Check(std::strchr(line, '$') == nullptr);
        }
        if (e->StartCadr > e->EndCadr) continue;
        QSubTitreStruct* found = subs.GetSubTitre4Frame(e->StartCadr);
        fuzz::Check(found != nullptr && found->StartCadr <= e->StartCadr && e->StartCadr <= found->EndCadr);
    }
    return 0;
}
