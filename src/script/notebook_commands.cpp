// The notebook commands: showing and leafing its pages, enabling screens with the opening
// animation, and closing it back into the stored scene.
#include "core/log.h"
#include "core/util/str_utils.h"
#include "media/sound/wav_sound_track.h"
#include "media/video/avi_class.h"
#include "script/command_word.h"
#include "script/cube_func.h"

#include <cstdlib>
#include <string>

namespace {

// The screen number of the argument, or -1 when it is no 16-bit value.
long ScreenNumber(const char* text)
{
    // A null argument is read as empty text and gives 0, so it names screen 0. Reading stops at
    // the first character that is no digit, so "12abc" gives 12. A number too large for long comes
    // back as the largest long, which fails the range test below and turns into -1.
    const long n = std::strtol(text ? text : "", nullptr, 10);
    return n >= 0 && n <= 0xFFFF ? n : -1;
}

bool HasScreen(QNumsArrayClass& screens, WORD n)
{
    // The array is passed by reference, so the sort works on the caller's own list. The search
    // itself compares element by element and does not depend on the order.
    screens.Sort();
    for (int i = 0; i < screens.MaxElm; ++i)
        if (screens.Get(i) == n) return true;
    return false;
}

}  // namespace

// Returns 2 while an opening animation is playing, whether started now or earlier, and 0 when the
// video does not open. F_EnableNotebookScreen stops its script on 2 alone, so a failed video does
// not hold the script up.
int QDX9_Cube::PlayNotebookBINK()
{
    // One opening animation at a time: a second enable waits for the one that plays.
    if (NoteBookBINK) return 2;
    const std::string bink = std::string(GameDir) + "\\Global\\Kniga.bik";
    const std::string wav = std::string(GameDir) + "\\Global\\Kniga.wav";
    auto* a = new QPlay_AVIClass(0, bink.c_str(), wav.c_str(), 0, 0, 0, nullptr, 0, 0);
    if (a->SoundTrack) a->SoundTrack->isFon = 0;
    if (a->OpenError) {
        WriteLog("PlayNotebookBINK(): Error! QPlay_AVIClass(%s) Error!\n", bink.c_str());
        // Neither object has been put in a list yet, so both are deleted here.
        delete a->SoundTrack;
        delete a;
        return 0;
    }
    NoteBookBINK = a;
    // No script waits by default. F_EnableNotebookScreen stores its script after this call
    // returns; storing it before would lose it here.
    NoteBookWaitingScript = nullptr;
    StartAVIs.Add(a);
    if (a->SoundTrack) {
        // A usable track goes into both sound lists. The animation itself stays in StartAVIs
        // either way, so it can play without sound.
        if (a->SoundTrack->isSoundOk() == 1) {
            Sound.StartSoundAVIs.Add(a);
            Sound.Sounds.Add(a->SoundTrack);
            a->SoundTrack->Set_Direction(1000.0);
        } else {
            // A track the lists never hold would be nobody's.
            delete a->SoundTrack;
            a->SoundTrack = nullptr;
        }
    }
    return 2;
}

int QDX9_Cube_func::F_NoteBook_Show(char*, char*, char*, char*)
{
    WriteLog("QDX9_Cube_func::F_NoteBook_Show(): <\n");
    NoteBook.Show(&ScriptManager, Env_Cube.textures[FRONT].Get_Texture());
    WriteLog("QDX9_Cube_func::F_NoteBook_Show(): >\n");
    return FUNC_NEXT;
}

void QDX9_Cube_func::TurnNotebookPage(int step, const char* who)
{
    // The page is compared again after Show, so what counts is the page Show leaves behind.
    // Stepping back from page 0 leaves 0: the page is drawn again, but no sound is made.
    const unsigned before = NoteBook.CurrPage;
    if (step < 0 && NoteBook.CurrPage > 0) --NoteBook.CurrPage;
    if (step > 0) ++NoteBook.CurrPage;
    NoteBook.Show(&ScriptManager, Env_Cube.textures[FRONT].Get_Texture());
    if (NoteBook.CurrPage == before) return;
    const std::string file = ScriptManager.BaseDir + "\\Global\\KnigaList.wav";
    auto* track = new QWavSoundTrackClass(file.c_str());
    if (!track->isSoundOk()) {
        WriteLog("%s(): Error Create new QSoundTrackClass(%s)!!!\n", who, file.c_str());
        delete track;
        return;
    }
    track->SetVolume(0);
    track->Set_Direction(1000.0);
    Sound.StartSounds.Add(track);
    track->isFon = 0;
    Sound.Sounds.Add(track);
}

int QDX9_Cube_func::F_NoteBook_Next(char*, char*, char*, char*)
{
    TurnNotebookPage(1, "F_NoteBook_Next");
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_NoteBook_Prev(char*, char*, char*, char*)
{
    TurnNotebookPage(-1, "F_NoteBook_Prev");
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_EnableNotebookScreen(char* parm0, char*, char*, char*)
{
    const long n = ScreenNumber(parm0);
    if (n < 0) {
        WriteLog("F_EnableNotebookScreen(%s): Error! the screen number is not between 0 and 65535\n", parm0);
        return FUNC_NEXT;
    }
    QNumsArrayClass& screens = NoteBook.EnabledScreenNums;
    // A screen that is already enabled ends the command here, so the list gets no duplicate and no
    // animation starts.
    if (HasScreen(screens, WORD(n))) return FUNC_NEXT;
    screens.Add(WORD(n));

    // The command of the line the interpreter runs next; a run of enables plays the
    // animation once, after the last of them. The end of the script counts as no enable.
    if (RunScript) {
        const std::vector<std::string>& lines = RunScript->StrList.Lines;
        // Lines without a command word are skipped, so a blank line does not break a run. With
        // enables for 3 and 4 in a row, the first returns from this loop with its screen added,
        // and the second finds another command or the end and goes on to the animation.
        for (int i = RunScript->nCurrLine; i >= 0 && i < int(lines.size()); ++i) {
            std::string word;
            QStr_Get_Func_name(lines[size_t(i)].c_str(), word);
            if (word.empty()) continue;
            if (QStr_CmpNoCase(word.c_str(), "EnableNotebookScreen") == 0) return FUNC_NEXT;
            break;
        }
    }
    // Screens are added without duplicates, so comparing the two counts is enough to see that the
    // list has grown. When the animation plays, the script is kept as the waiting one and stops
    // here.
    if (screens.MaxElm != OldNoteBookScreenNums.MaxElm && PlayNotebookBINK() == 2) {
        NoteBookWaitingScript = RunScript;
        return FUNC_STOP;
    }
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_EnableNotebookScreen_Immediately(char* parm0, char*, char*, char*)
{
    const long n = ScreenNumber(parm0);
    if (n < 0) {
        WriteLog("F_EnableNotebookScreen_Immediately(%s): Error! the screen number is not between 0 and 65535\n",
                 parm0);
        return FUNC_NEXT;
    }
    QNumsArrayClass& screens = NoteBook.EnabledScreenNums;
    if (HasScreen(screens, WORD(n))) return FUNC_NEXT;
    screens.Add(WORD(n));
    // The result is not used: the script goes on while the animation plays, and
    // NoteBookWaitingScript stays as PlayNotebookBINK left it.
    if (OldNoteBookScreenNums.MaxElm != screens.MaxElm) PlayNotebookBINK();
    return FUNC_NEXT;
}

int QDX9_Cube_func::F_CloseNotebook(char*, char*, char*, char*)
{
    WriteLog("QDX9_Cube_func::F_CloseNotebook(): <\n");
    // Without a stored scene there is nothing to go back to, so the script goes on with its next
    // line instead of stopping.
    if (ESCInfo.StrESC_Stored_Scena.empty()) {
        WriteLog("      Error!! ESCInfo.StrESC_Stored_Scena[0]==0!!\n");
        return FUNC_NEXT;
    }
    Load(1);
    WriteLog("QDX9_Cube_func::F_CloseNotebook(): >\n");
    return FUNC_STOP;
}
