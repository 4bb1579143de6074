// Animations over a scripted frame source: the time turned into frames once, looping and
// in the background, the rest frames, the sounds, the films stepped by the Bink pacing, the
// sound direction of a face point, and the lists that delete ended animations.
#include "media/video/avi_array.h"
#include "media/video/bink_struct.h"
#include "media/video/scena_avis.h"

#include "media/sound/sound_track_3d.h"
#include "platform/host/test_controls.h"
#include "platform/win32/file_api.h"
#include "scene/animate.h"
#include "scene/scena.h"
#include "video_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

namespace {

using namespace videotest;

// What the animation asked of its source.
struct SourceRecord {
    std::vector<unsigned> made;    // SetCurrFrame
    std::vector<unsigned> copied;  // PutCurrFrame2Surface
    std::vector<RECT> rects;
    // What SetCurrFrame answers; a test sets 0 to play a source that fails.
    int setResult = 1;
    // Set by the source's destructor, so the record has to outlive the animation that owns the
    // source.
    bool deleted = false;
};

// Stands in for a decoder: it notes the frame numbers asked for and touches neither a file nor a
// surface. Its picture is 4 by 2, which gives the rectangles the tests expect.
class ScriptedSource : public QVideoStruct {
public:
    ScriptedSource(SourceRecord& record, unsigned frames, float fps) : record_(record)
    {
        NumFrames = frames;
        // Frames count from 0, so a clip of 10 ends at 9. The count must be at least 1, as the
        // unsigned subtraction would wrap at 0.
        LastFrame = frames - 1;
        FPS = fps;
        Width = 4;
        Height = 2;
        VideoRect = RECT{0, 0, 4, 2};
    }
    ~ScriptedSource() override { record_.deleted = true; }
    int SetCurrFrame(unsigned n) override
    {
        record_.made.push_back(n);
        return record_.setResult;
    }
    HRESULT PutCurrFrame2Surface(IDirect3DSurface8*, unsigned n, RECT rect) override
    {
        record_.copied.push_back(n);
        record_.rects.push_back(rect);
        return 0;
    }

private:
    SourceRecord& record_;
};

// Writes each call into a list owned by the test. The list outlives the track, so the "deleted"
// entry tells whether an animation deleted its sound or left it alone.
class RecordingTrack : public QSoundTrackClass {
public:
    explicit RecordingTrack(std::vector<std::string>& calls) : calls_(calls) {}
    ~RecordingTrack() override { calls_.push_back("deleted"); }
    int PlayTheSound(int position, int loop) override
    {
        calls_.push_back("play " + std::to_string(position) + " " + std::to_string(loop));
        return playResult;
    }
    int StopTheSound() override
    {
        calls_.push_back("stop");
        return 1;
    }
    // Answer of PlayTheSound; 0 stands for a sound that failed to start.
    int playResult = 1;

private:
    std::vector<std::string>& calls_;
};

// An animation of the class over a scripted source of `frames` frames at `fps`, placed at
// (10, 20); a name without a known extension gives it no source of its own.
template <class A>
std::unique_ptr<A> Attach(std::unique_ptr<A> a, SourceRecord& record, unsigned frames, float fps)
{
    // Checks that the constructor found no source and left the animation marked as not opened, so
    // the scripted source replaces nothing.
    EXPECT_EQ(a->Video, nullptr);
    EXPECT_EQ(a->OpenError, 1);
    // The animation owns the source from here on. It is set before InitRectAndSound, which then
    // clears OpenError.
    a->Video = new ScriptedSource(record, frames, fps);
    a->InitRectAndSound("");
    EXPECT_EQ(a->OpenError, 0);
    return a;
}

// Builds animation number 7 on the front face without a sound. The record is written to until the
// animation is deleted, so it must be declared before it.
template <class A>
std::unique_ptr<A> Animation(SourceRecord& record, unsigned frames, float fps, int reverse = 0)
{
    return Attach(std::make_unique<A>(7, "clip.none", "", 10, 20, FACE_FRONT, nullptr, 0, reverse), record, frames, fps);
}

// The scene's media side with sprites of no interest here.
class AnimationsOnly : public QScenaAVIsClass {
public:
    int CreateSpritesFromFile(QScenaClass&, QTextHandle, QPackSceneFiles&, QPackSceneFiles&) override { return 1; }
    int CreateActiveSpritesFromFile(QScenaClass&, QTextHandle, QPackSceneFiles&) override { return 1; }
    void ClearSprites(QScenaClass&) override {}
};

// A start time other than 0, so that a test fails if an animation takes the time itself for the
// time since its start.
constexpr float kStart = 2.0f;

// The time since the start times the frame rate, rounded down, gives the frame. At 10 frames a
// second 0.55 s is 5.5, so frame 5 is decoded and 1 to 4 are skipped. A clip of 10 frames is over
// after 1 s.
TEST(PlayedOnce, ShowsEachFrameAtItsTimeOnceThenEnds) {
    struct Step {
        float t;
        int result;
        unsigned frame;  // CurrFrame after the update
        int looped;
    };
    struct Case {
        const char* label;
        int reverse;
        std::vector<Step> steps;
        std::vector<unsigned> made;
    };
    // Backwards the frame is counted down from 9, so 0.9 s shows frame 0. The update that crosses
    // the end returns 0 and decodes the first frame of the direction once more, which is the last
    // number in the lists. The forwards case updates again at 2 s, and this adds no decode. A time
    // before the start already shows frame 0, so the start itself brings nothing new.
    const Case cases[] = {
        {"forwards", 0,
         {{kStart, 1, 0, 0}, {kStart + 0.05f, AVI_SAME_FRAME, 0, 0}, {kStart + 0.9f, 1, 9, 0}, {kStart + 1.0f, 0, 0, 1},
          {kStart + 2.0f, 0, 0, 1}},
         {0, 9, 0}},
        {"backwards", 1,
         {{kStart, 1, 9, 0}, {kStart + 0.9f, 1, 0, 0}, {kStart + 1.0f, 0, 9, 1}},
         {9, 0, 9}},
        {"a jump over frames", 0, {{kStart, 1, 0, 0}, {kStart + 0.55f, 1, 5, 0}}, {0, 5}},
        {"before the start counts as the start", 0, {{kStart - 1.0f, 1, 0, 0}, {kStart, AVI_SAME_FRAME, 0, 0}}, {0}},
    };
    for (const Case& c : cases) {
        SourceRecord record;
        auto a = Animation<QPlay_AVIClass>(record, 10, 10.0f, c.reverse);
        // The constructor leaves StartTime at -1, so the test has to set the start before the
        // first update.
        a->StartTime = kStart;
        for (const Step& s : c.steps) {
            EXPECT_EQ(a->UpdateCurrFrame(s.t), s.result) << c.label << " at " << s.t;
            // An ended animation returns 0, and its CurrFrame is not compared then.
            if (s.result != 0) {
                EXPECT_EQ(a->CurrFrame, s.frame) << c.label << " at " << s.t;
            }
            EXPECT_EQ(a->isLooped, s.looped) << c.label << " at " << s.t;
        }
        EXPECT_EQ(record.made, c.made) << c.label << ": the frames decoded (the crossing update makes its frame current)";
    }
}

// The rest frame is the last one in playing direction: 9 forwards, 0 backwards. It is decoded and
// copied when the animation is destroyed, provided a target texture was set.
TEST(PlayedOnce, LeavesItsRestFrameInTheTargetOnlyWhenItHasOne) {
    IDirect3DTexture8* texture = NewTexture(64, 64, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(texture);
    struct Case {
        const char* label;
        int reverse;
        bool target;
        std::vector<unsigned> rest;
    };
    const Case cases[] = {
        {"forwards", 0, true, {9}},
        {"backwards", 1, true, {0}},
        {"drawn directly", 0, false, {}},
    };
    for (const Case& c : cases) {
        SourceRecord record;
        {
            // The inner block ends the animation's life before the record is checked.
            auto a = Animation<QPlay_AVIClass>(record, 10, 10.0f, c.reverse);
            a->StartTime = kStart;
            // Stops in the middle of the clip, at frame 3, so the rest frame cannot be mistaken
            // for the current one.
            a->UpdateCurrFrame(kStart + 0.3f);
            if (c.target) a->pTargetTexture = texture;
            // Forgets the decode of the update above; what is recorded from here comes from the
            // destructor.
            record.made.clear();
        }
        EXPECT_EQ(record.made, c.rest) << c.label;
        EXPECT_EQ(record.copied, c.rest) << c.label;
        // The place (10, 20) plus the 4 by 2 picture gives right 14 and bottom 22. Without a
        // target there is no rectangle to check.
        for (const RECT& r : record.rects) {
            EXPECT_EQ(r.left, 10);
            EXPECT_EQ(r.top, 20);
            EXPECT_EQ(r.right, 14);
            EXPECT_EQ(r.bottom, 22);
        }
        EXPECT_TRUE(record.deleted) << c.label;
    }
    // Released only after the animations are gone, since their destructors still copy into it.
    texture->Release();
}

// Four frames at 8 a second make a pass of half a second. 0.375 s gives frame 3, 0.5 s gives 4,
// which wraps to 0 and ends the pass, and 0.625 s gives frame 1 of the next. These times are exact
// in binary, so no rounding shifts a frame.
TEST(Looping, TheLoopUpdateCountsPassesAndKeepsGoing) {
    SourceRecord record;
    auto a = Animation<QAVIClass>(record, 4, 8.0f);
    a->StartTime = kStart;
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.375f), 1);
    EXPECT_EQ(a->CurrFrame, 3u);
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.5f), 1);
    EXPECT_EQ(a->CurrFrame, 0u);
    EXPECT_EQ(a->isLooped, 1) << "a pass ended";
    EXPECT_EQ(a->LoopCount, 1u);
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.625f), 1);
    // isLooped marks just the update that ended a pass and falls back at the next one, while
    // LoopCount keeps the number of passes.
    EXPECT_EQ(a->isLooped, 0);
    record.setResult = 0;
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.75f), 0) << "the source's failure";
}

// isSuspendQuery is a request and Suspend acts at once. The request waits through 0.9 s, frame 9
// of the 1 s pass, and takes effect at 1.1 s, which stops the sound, sets isEnded and clears the
// request itself.
TEST(Background, ASuspensionWaitsForTheEndOfThePassAndAResumeStartsAgain) {
    SourceRecord record;
    std::vector<std::string> sound;
    auto a = Animation<QFon_AVIClass>(record, 10, 10.0f);
    a->SoundTrack = new RecordingTrack(sound);
    a->StartTime = kStart;
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.4f), 1);
    a->isSuspendQuery = 1;
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 0.9f), 1) << "still looping";
    EXPECT_EQ(a->isEnded, 0);
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 1.1f), 1) << "the pass ended: the step's result";
    EXPECT_EQ(a->isEnded, 1);
    EXPECT_EQ(a->CurrFrame, 0u);
    // A number that no frame of this clip has, so frame 0 counts as new after a resume and is
    // decoded again.
    EXPECT_EQ(a->ShownFrame, 0xFFFFu);
    EXPECT_EQ(a->isSuspendQuery, 0);
    EXPECT_EQ(a->isLooped, 0);
    EXPECT_EQ(sound, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 1.3f), 0) << "ended";
    // The list still holds the single "stop" afterwards.
    a->PlaySound();
    EXPECT_EQ(sound.size(), 1u) << "an ended animation plays no sound";
    // Resumed: started again from frame 0.
    a->isEnded = 0;
    // The test resumes by hand: both flags are cleared and the start is moved, so the update at 5
    // s falls on frame 0 and not in the middle of a later pass.
    a->isLooped = 0;
    a->StartTime = kStart + 5.0f;
    record.made.clear();
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 5.0f), 1);
    EXPECT_EQ(record.made, (std::vector<unsigned>{0}));
    // Without a suspension the end of a pass just loops.
    EXPECT_EQ(a->UpdateCurrFrame(kStart + 6.2f), 1);
    // 1.2 s after the new start a pass of 1 s is over; with no request pending, the animation just
    // goes on.
    EXPECT_EQ(a->isLooped, 1);
    EXPECT_EQ(a->isEnded, 0);
    // Ends the animation in the middle of a pass, without waiting for an update.
    a->Suspend();
    EXPECT_EQ(a->isEnded, 1);
    EXPECT_EQ(a->ShownFrame, 0xFFFFu);
    a.reset();
    EXPECT_EQ(sound.back(), "deleted") << "the background animation owns its sound";
    EXPECT_TRUE(record.deleted);
}

// A played-once animation just plays, a background one stops its track before playing, and a
// looping one leaves its track alone. The call list is declared before the animations because the
// background track still writes to it when it is deleted at the end.
TEST(Sounds, EachBehaviourStartsItsSoundItsOwnWay) {
    LogCapture log;
    std::vector<std::string> calls;
    SourceRecord r1, r2, r3;
    auto once = Animation<QPlay_AVIClass>(r1, 5, 10.0f);
    auto* onceTrack = new RecordingTrack(calls);
    once->SoundTrack = onceTrack;
    once->PlaySound();
    EXPECT_EQ(calls, (std::vector<std::string>{"play 0 0"}));
    once.reset();
    EXPECT_EQ(calls.size(), 1u) << "a played-once animation leaves its sound to the sound list";
    // The animation has gone without deleting its track, so the test deletes it. The list is
    // cleared afterwards to drop the "deleted" entry.
    delete onceTrack;

    calls.clear();
    auto fon = Animation<QFon_AVIClass>(r2, 5, 10.0f);
    // Not deleted by the test, as the background animation does that itself.
    auto* fonTrack = new RecordingTrack(calls);
    fon->SoundTrack = fonTrack;
    fon->PlaySound();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "play 0 0"}));
    // From here the track refuses to start, and the animation reports this in the log.
    fonTrack->playResult = 0;
    fon->PlaySound();
    EXPECT_TRUE(log.Has("QFon_AVIClass::PlaySound():SoundTrack->PlayTheSound(0)==FAILED!\n"));

    calls.clear();
    auto loop = Animation<QAVIClass>(r3, 5, 10.0f);
    auto* loopTrack = new RecordingTrack(calls);
    loop->SoundTrack = loopTrack;
    loop->PlaySound();
    EXPECT_TRUE(calls.empty()) << "the loop behaviour has no sound of its own";
    loop.reset();
    // The looping animation left its track behind, so it is deleted here.
    delete loopTrack;
}

// 0.2 s and 0.25 s both fall on frame 2 at 10 frames a second, so the second call returns
// AVI_SAME_FRAME and copies nothing. The copy goes to the place given in the call, (30, 40), and
// not to the animation's own (10, 20).
TEST(Copies, ShowNextFrame2TextureCopiesOnlyNewFramesAndRefusesNoTexture) {
    IDirect3DTexture8* texture = NewTexture(64, 64, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(texture);
    SourceRecord record;
    auto a = Animation<QPlay_AVIClass>(record, 10, 10.0f);
    a->StartTime = kStart;
    EXPECT_EQ(a->ShowNextFrame2Texture(30, 40, texture, kStart + 0.2f), 1);
    EXPECT_EQ(a->pTargetTexture, texture);
    EXPECT_EQ(a->ShowNextFrame2Texture(30, 40, texture, kStart + 0.25f), AVI_SAME_FRAME);
    ASSERT_EQ(record.copied, (std::vector<unsigned>{2}));
    EXPECT_EQ(record.rects[0].left, 30);
    EXPECT_EQ(record.rects[0].top, 40);
    EXPECT_EQ(record.rects[0].right, 34);
    EXPECT_EQ(record.rects[0].bottom, 42);
    LogCapture log;
    EXPECT_EQ(a->ShowNextFrame2Texture(0, 0, nullptr, kStart + 0.5f), AVI_NULL_TEXTURE);
    EXPECT_TRUE(log.Has("QAVIClass()::ShowNextFrame2Texture(...,Texture,...): Error! Texture==NULL\n"));
    EXPECT_FALSE(a->PutCurrFrame2Tex(nullptr, 0, nullptr));
    EXPECT_TRUE(log.Has("PutCurrFrame2Tex(): Error: Texture==NULL!\n"));
    record.copied.clear();
    // Frame 10 lies one past the last and is dropped without a copy; frame 4 is copied.
    a->PutFrame2Tex(texture, 10, nullptr);
    a->PutFrame2Tex(texture, 4, nullptr);
    EXPECT_EQ(record.copied, (std::vector<unsigned>{4})) << "no frame past the last";
    // With no target left, the destructor writes no rest frame, and the texture can be released.
    a->pTargetTexture = nullptr;
    a.reset();
    texture->Release();
}

TEST(Creation, SourcesByExtensionAndTheMemoryClassesLines) {
    struct Case {
        const char* name;
        bool source;
        int videoType;
    };
    // The ending decides, whatever its case: "clip.avi.bik" counts as a film. The "a_" in front
    // changes nothing for a film opened by file name, unlike the memory classes, where it selects
    // a source with alpha.
    const Case cases[] = {
        {"clip.mov", false, -1}, {"Clip.AVI", true, 0}, {"clip.bik", true, 0}, {"a_clip.bik", true, 0},
        {"clip.dsd", true, 3},   {"clip.DDD", true, 4}, {"clip.avi.bik", true, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        QFon_AVIClass a(3, c.name, "", 0, 0, FACE_LEFTT, nullptr, 1, 0);
        // None of these files exists, so opening fails, yet a known ending still leaves a source
        // object in Video. Its presence therefore does not mean that it opened.
        EXPECT_EQ(a.OpenError, 1) << c.name;
        EXPECT_EQ(a.Video != nullptr, c.source) << c.name;
        if (a.Video) {
            EXPECT_EQ(a.Video->VideoType, c.videoType) << c.name;
        }
        EXPECT_EQ(a.numAVI, 3);
        EXPECT_EQ(a.Face, FACE_LEFTT);
        EXPECT_EQ(a.isTransparent, 1);
        // Values before the first update: no start time yet, and a shown frame that no clip
        // reaches.
        EXPECT_EQ(a.StartTime, -1.0f);
        EXPECT_EQ(a.ShownFrame, 0xFFFFFFFFu);
    }
    struct Memory {
        // A function and not a finished object, so that the constructor runs while the log is
        // being captured.
        std::function<QAVIClass*()> make;
        const char* line;
    };
    // Each one gets null film data, so it cannot open. The log line names the class and the entry
    // name passed last.
    const Memory memory[] = {
        {[] { return new QMemPlay_BINK_External_Class(1, nullptr, "", 0, 0, 0, nullptr, 0, 0, "face.bik"); },
         "QMemPlay_BINK_External_Class::QMemPlay_BINK_External_Class(face.bik): Error InitAnimateData()!\n"},
        {[] { return new QMemFon_BINK_External_Class(1, nullptr, "", 0, 0, 0, nullptr, 0, 0, "fon.bik"); },
         "QMemFon_BINK_External_Class::QMemFon_BINK_External_Class(fon.bik): error InitAnimateData();\n"},
        {[] { return new QMemFon_BINK_PRELOAD_External_Class(1, nullptr, "", 0, 0, 0, nullptr, 0, 0, "pre.bik"); },
         "QMemFon_BINK_PRELOAD_External_Class::QMemFon_BINK_PRELOAD_External_Class(pre.bik): error "
         "InitAnimateData();\n"},
    };
    for (const Memory& m : memory) {
        LogCapture log;
        std::unique_ptr<QAVIClass> a(m.make());
        EXPECT_EQ(a->OpenError, 1) << m.line;
        EXPECT_TRUE(log.Has(m.line)) << log.Text();
    }
}

// The file holds just the four letters "RIFF" and no sound data. The track is still made, so at
// this point it depends on the file being there and not on its content.
TEST(Creation, ASoundFileThatExistsGivesAPositionalTrack) {
    TempDir dir;
    WriteWholeFile(dir / "door.wav", "RIFF");
    struct Case {
        std::string name;
        bool track;
    };
    const Case cases[] = {{"", false}, {dir / "missing.wav", false}, {dir / "door.wav", true}};
    for (const Case& c : cases) {
        SourceRecord record;
        auto a = Animation<QFon_AVIClass>(record, 3, 10.0f);
        LogCapture log;
        // A second call: Attach has already made one with an empty name, which gave no track.
        a->InitRectAndSound(c.name.c_str());
        auto* track = dynamic_cast<Q3DSoundTrackClass*>(a->SoundTrack);
        EXPECT_EQ(track != nullptr, c.track) << c.name;
        // Together with the line above this rules out a track of some other class.
        EXPECT_EQ(a->SoundTrack != nullptr, c.track) << c.name;
        if (track) {
            EXPECT_STREQ(track->TrackName, c.name.c_str());
        }
    }
}

// A Bink film mapped as a pack entry is.
class MappedFilm {
public:
    // A failed step leaves the view null, and Data passes that on, so the user checks it before
    // building an animation.
    explicit MappedFilm(const std::string& path)
    {
        file_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
        mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        view_ = mapping_ ? MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0) : nullptr;
    }
    // Taken down in reverse order: the view, then the mapping, then the file. A file that was not
    // opened is INVALID_HANDLE_VALUE, while the other two are null.
    ~MappedFilm()
    {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    // Valid as long as this object lives, so it has to outlive the animations reading from it.
    const void* Data() const { return view_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const void* view_ = nullptr;
};

// All the classes get the same mapped film, so the entry name and the class alone decide which
// source is made.
TEST(Creation, TheMemoryClassesChooseTheirSourceByTheEntryName) {
    TempDir dir;
    std::string picture = dir / "p.png", film = dir / "film.bik";
    // Needs ffmpeg on the path. It makes one picture of 24 by 8, which the film tool is then given
    // twice for a film of two frames.
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=24x8 -frames:v 1 '" + picture + "'"), 0);
    ASSERT_EQ(RunCommand(std::string(VELM_BINARY_DIR "/tools/velm-bink '") + film + "' --fps 15 '" + picture + "' '" +
                         picture + "'"),
              0);
    MappedFilm mapped(film);
    const void* data = mapped.Data();
    ASSERT_TRUE(data);
    using Make = std::function<QAVIClass*(const char* entry)>;
    auto played = [&](const char* e) -> QAVIClass* {
        return new QMemPlay_BINK_External_Class(4, data, "", 100, 50, FACE_RIGHT, nullptr, 0, 0, e);
    };
    auto moving = [&](const char* e) -> QAVIClass* {
        return new QMemPlayMooved_BINK_External_Class(4, data, "", 100, 50, FACE_RIGHT, nullptr, 0, 0, e);
    };
    auto fon = [&](const char* e) -> QAVIClass* {
        return new QMemFon_BINK_External_Class(4, data, "", 100, 50, FACE_RIGHT, nullptr, 0, 0, e);
    };
    auto preloaded = [&](const char* e) -> QAVIClass* {
        return new QMemFon_BINK_PRELOAD_External_Class(4, data, "", 100, 50, FACE_RIGHT, nullptr, 0, 0, e);
    };
    auto fullScreen = [&](const char* e) -> QAVIClass* {
        return new QMemFullAnim_AVIClass(4, data, "", 100, 50, FACE_RIGHT, nullptr, 0, 0, e);
    };
    struct Case {
        Make make;
        const char* entry;
        // Compared with typeid and not by a cast, so a class derived from the expected one does
        // not pass.
        const std::type_info& source;
        int videoType;
    };
    // A name starting with "a_", in either case, picks the alpha source and video type 2. The
    // preload class makes the same choice between its own two sources. For the full-screen class
    // an "_SND" before the ending picks the source with sound.
    const Case cases[] = {
        {played, "face.bik", typeid(QMemBINKStruct), 1},
        {played, "A_face.bik", typeid(QMemBINKALPHAStruct), 2},
        {moving, "move.bik", typeid(QMemBINKStruct), 1},
        {fon, "fon.bik", typeid(QMemBINKStruct), 1},
        {fon, "a_fon.bik", typeid(QMemBINKALPHAStruct), 2},
        {preloaded, "fon.bik", typeid(QMemBINKPRELOADStruct), 1},
        {preloaded, "a_fon.bik", typeid(QMemBINKALPHAPRELOADStruct), 2},
        {fullScreen, "intro.bik", typeid(QMemBINKCINEMAStruct), 1},
        {fullScreen, "intro_SND.bik", typeid(QMemBINKCINEMASNDStruct), 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QAVIClass> a(c.make(c.entry));
        ASSERT_EQ(a->OpenError, 0) << c.entry;
        ASSERT_TRUE(a->Video);
        EXPECT_TRUE(typeid(*a->Video) == c.source) << c.entry << ": " << typeid(*a->Video).name();
        EXPECT_EQ(a->Video->VideoType, c.videoType) << c.entry;
        EXPECT_STREQ(a->Video->FileName, c.entry) << "log lines name the entry";
        EXPECT_EQ(a->Video->NumFrames, 2u);
        EXPECT_EQ(a->Video->FPS, 15.0f);
        // The place (100, 50) plus the film's 24 by 8 gives right 124 and bottom 58, so the size
        // was read from the film.
        EXPECT_EQ(a->ScreenRect.left, 100);
        EXPECT_EQ(a->ScreenRect.top, 50);
        EXPECT_EQ(a->ScreenRect.right, 124);
        EXPECT_EQ(a->ScreenRect.bottom, 58);
    }
}

// The film repeats one picture three times at 10 frames a second, so a step is due every 0.1 s.
// Its frames count from 1, unlike those of the scripted clips.
TEST(Films, AFilmStepsByTheBinkPacingAndStopsAtItsLastFrame) {
    TempDir dir;
    std::string picture = dir / "p.png", film = dir / "film.bik";
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -nostdin -f lavfi -i testsrc=size=16x16 -frames:v 1 '" + picture + "'"), 0);
    ASSERT_EQ(RunCommand(std::string(VELM_BINARY_DIR "/tools/velm-bink '") + film + "' --fps 10 '" + picture + "' '" + picture +
                  "' '" + picture + "'"),
              0);
    // Time now moves only through AdvanceClock, so the pacing does not depend on how fast the test
    // runs. The clock is shared and is given back at the end.
    host::test::UseManualClock(true);
    QFullAnim_AVIClass a(0, film.c_str(), "", 0, 0, 0, nullptr, 0, 0);
    ASSERT_EQ(a.OpenError, 0);
    auto* bink = dynamic_cast<QBINKCINEMAStruct*>(a.Video);
    ASSERT_TRUE(bink);
    EXPECT_EQ(a.Video->SetCurrFrame(2), 1) << "a film's source does nothing when told a frame";
    EXPECT_EQ(bink->hBink->FrameNum, 1u);
    struct Step {
        double advance;
        int result;
        unsigned frame;
        int looped;
    };
    // The first update shows frame 1 without waiting. After 0.1 s comes frame 2, 0.05 s later it
    // is too early, and another 0.05 s brings frame 3, which sets isLooped. A whole second more
    // changes nothing, and isLooped stays set.
    const Step steps[] = {
        {0.0, 1, 1, 0},     {0.0, AVI_SAME_FRAME, 1, 0}, {0.1, 1, 2, 0},
        {0.05, AVI_SAME_FRAME, 2, 0}, {0.05, 1, 3, 1},   {1.0, AVI_SAME_FRAME, 3, 1},
    };
    for (const Step& s : steps) {
        host::test::AdvanceClock(s.advance);
        // The time passed is 0 throughout; a film goes by the clock, so its steps do not depend on
        // this argument.
        EXPECT_EQ(a.UpdateCurrFrame(0.0f), s.result) << s.frame;
        EXPECT_EQ(a.CurrFrame, s.frame);
        EXPECT_EQ(a.isLooped, s.looped);
    }
    EXPECT_EQ(bink->hBink->FrameNum, 3u) << "no step after the last frame";
    host::test::UseManualClock(false);
}

// The direction runs from 0 to 960 for a full turn, with the front at 480, the left at 240, the
// right at 720 and the back where the turn closes. The point used is the centre of the rectangle,
// on a face whose middle is 512.
TEST(SoundDirection, TheCentreOfARectangleOnAFace) {
    struct Case {
        const char* label;
        int face, x, y, w, h;
        double direction, tolerance;
    };
    // FRONT: 500 plus half of 24 is 512, the middle, so 480. An odd width of 13 from 506 rounds up
    // to 513, one to the right, which adds atan(1/512) scaled by 960 / (2 pi), about 0.298. On the
    // back the same step passes the end of the turn and starts again near 0. On DOWNN the point
    // (768, 768) lies on a diagonal, halfway between 480 and 720. The middle of DOWNN and the
    // whole of UPPPP give 1000, which is outside the turn.
    const Case cases[] = {
        {"FRONT centre", FACE_FRONT, 500, 500, 24, 24, 480.0, 1e-9},
        {"LEFTT centre", FACE_LEFTT, 502, 0, 20, 10, 240.0, 1e-9},
        {"RIGHT centre", FACE_RIGHT, 512, 300, 0, 0, 720.0, 1e-9},
        {"BACKK centre", FACE_BACKK, 511, 0, 2, 2, 960.0, 1e-9},
        {"BACKK just right", FACE_BACKK, 513, 0, 0, 0, 0.2984151305390608, 1e-9},
        {"DOWNN centre", FACE_DOWNN, 512, 512, 0, 0, 1000.0, 1e-9},
        {"DOWNN (768,768)", FACE_DOWNN, 768, 768, 0, 0, 600.0000033393042, 1e-9},
        {"UPPPP anywhere", FACE_UPPPP, 3, 900, 50, 7, 1000.0, 1e-9},
        {"odd width rounds up", FACE_FRONT, 506, 0, 13, 0, 480.0 + std::atan(1.0 / 512) * 152.78874111648545, 1e-9},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetSoundDirection4FacePoint(c.face, c.x, c.y, c.w, c.h), c.direction, c.tolerance) << c.label;
    // Across DOWNN's quadrant borders the direction runs on without a jump.
    const int border[][2] = {{513, 912}, {511, 912}, {912, 513}, {912, 511}, {513, 112}, {511, 112}, {112, 513}, {112, 511}};
    // Each pair lies one unit to either side of a border, 400 from the middle, which is about 0.8
    // in direction.
    for (int i = 0; i < 8; i += 2) {
        double a = GetSoundDirection4FacePoint(FACE_DOWNN, border[i][0], border[i][1], 0, 0);
        double b = GetSoundDirection4FacePoint(FACE_DOWNN, border[i + 1][0], border[i + 1][1], 0, 0);
        double d = std::fabs(a - b);
        // The shorter way round is taken, so 959.6 and 0.4 count as close.
        EXPECT_LT(std::min(d, 960.0 - d), 2.0) << i;
    }
}

// Ended animations are those with isLooped set. Both delete calls remove them from the list and
// delete them; DeleteFinishedSinhro also hands out the sprites paired with their numbers.
TEST(AVIArray, FindsByNumberAndDeletesEndedAnimationsShowingTheirSprites) {
    std::vector<SourceRecord> records(5);  // outlives the list, whose animations write into it
    QAVIArrayClass list;
    for (int i = 0; i < 5; ++i) {
        auto a = Animation<QPlay_AVIClass>(records[std::size_t(i)], 3, 10.0f);
        a->numAVI = 10 + i;
        // The list owns the animation from here on and deletes it when it has ended.
        list.Add(a.release());
    }
    EXPECT_EQ(list.GetAVIByNum(12), list[2]);
    EXPECT_EQ(list.GetIndexByNum(14), 4);
    EXPECT_EQ(list.GetAVIByNum(99), nullptr);
    EXPECT_EQ(list.GetIndexByNum(99), -1);
    EXPECT_EQ(list.DeleteFinished(), 0);
    list[1]->isLooped = 1;
    list[3]->isLooped = 1;
    list[4]->isLooped = 1;
    // Maps an animation number to a sprite number. 11 and 14 will end, 12 plays on, and 13 will
    // end without having a pair.
    std::map<int, int> pairs = {{11, 5}, {14, 6}, {12, 7}};
    std::vector<int> sprites;
    // Starts at a value no count can have, which shows that the call sets it.
    int count = -1;
    // Three animations end, but the answer is 1, so it is not their number. The count is 2 because
    // 13 has no sprite to show. The pairs used up are removed, and that of 12 stays.
    EXPECT_EQ(list.DeleteFinishedSinhro(pairs, sprites, count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(sprites, (std::vector<int>{5, 6}));
    EXPECT_EQ(pairs, (std::map<int, int>{{12, 7}}));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list[0]->numAVI, 10);
    // The list closes its gaps: 12 moves from index 2 to 1, so an index kept from before the call
    // no longer holds.
    EXPECT_EQ(list[1]->numAVI, 12);
    EXPECT_TRUE(records[1].deleted && records[3].deleted && records[4].deleted);
    list[0]->isLooped = 1;
    EXPECT_EQ(list.DeleteFinished(), 1);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0]->numAVI, 12);
}

// The three lists hold a background, a played-once and a moving animation, and clearing the scene
// has to empty them all. The records are still alive at that point and take the note of each
// deletion.
TEST(ScenaAVIs, ClearingTheSceneDeletesItsPlayingAnimations) {
    AnimationsOnly media;
    QScenaClass scene;
    scene.pMedia = &media;
    SourceRecord a, b, c;
    media.Fon_AVIs.Add(Animation<QFon_AVIClass>(a, 3, 10.0f).release());
    media.Play_AVIs.Add(Animation<QPlay_AVIClass>(b, 3, 10.0f).release());
    LogCapture log;
    // Null film data leaves this class without a source, which is the state Attach expects before
    // it adds the scripted one.
    media.Mooved_AVIs.Add(Attach(std::make_unique<QMemPlayMooved_BINK_External_Class>(
                                     5, nullptr, "", 0, 0, FACE_FRONT, nullptr, 0, 0, "path.bik"),
                                 c, 3, 10.0f)
                              .release());
    scene.Clear();
    EXPECT_EQ(media.Fon_AVIs.Size() + media.Play_AVIs.Size() + media.Mooved_AVIs.Size(), 0);
    EXPECT_TRUE(a.deleted && b.deleted && c.deleted);
    // The media side is a local of the test, so the scene's pointer to it is taken back before
    // either is destroyed.
    scene.pMedia = nullptr;
}

}  // namespace
