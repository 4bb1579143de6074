#include "media_test_support.h"

#include "media/subtitles.h"
#include "media/video/avi_class.h"
#include "media/video/avi_struct.h"
#include "media/video/bink_struct.h"
#include "platform/bink/bink_sound.h"
#include "platform/d3dx8/d3dx8.h"

#include <filesystem>

namespace {

using namespace mediatest;

// The grey of a Bink luma value, limited range: (Y - 16) * 255 / 219.
std::uint32_t Grey(int luma)
{
    const std::uint32_t v = std::uint32_t((luma - 16) * 255 / 219);
    return (v << 16) | (v << 8) | v;
}

const std::vector<int> kLumas = {40, 80, 120, 160, 200};

class FilmsTest : public MediaTest {
protected:
    static void SetUpTestSuite()
    {
        MediaTest::SetUpTestSuite();
        const std::string film = Bink(640, 400, kLumas);
        AddScene("Films", {
            {"Films.scc", "&Sprites\n{\n}\n"},
            {"film.bik", film},
            {"Film_SND.bik", Bink(64, 40, {60, 90, 120}, -1, true)},
        });
        std::filesystem::create_directories(GamePath() + "/Fullanim");
        WriteWholeFile(GamePath() + "/Fullanim/intro.bik", film);
        WriteWholeFile(GamePath() + "/subs.txt", "StartCadr:1,EndCadr:3\nHello\nWorld\n");
    }

    void SetUp() override
    {
        MediaTest::SetUp();
        ASSERT_EQ(Load("Films"), 1);
    }

    static IDirect3DTexture8* Front() { return Quest_3D.Env_Cube.textures[FRONT].Get_Texture(); }
    // The centre of the picture band of the 1024 x 768 screen.
    static std::uint32_t Centre(const host::test::Frame& frame) { return frame.At(512, 32 + 320) & 0xFFFFFF; }
};

// A film starts from the scene's video pack, or with '$' from the game's Fullanim folder;
// it saves the handler, installs the film's, scales the film to the screen and sets the
// loop word's flag without regard to case.
TEST_F(FilmsTest, AFilmStartsFromThePackOrTheFullanimFolder)
{
    struct Case {
        const char* file;
        const char* loop;
    };
    const Case cases[] = {{"film.bik", "sound_cycle"}, {"$\\intro.bik", "other"}, {"FILM.BIK", ""}};
    for (const Case& c : cases) {
        Quest_3D.pOnRender = &QDX9_Cube::OnRenderStandIn;
        ASSERT_EQ(Quest_3D.StartFullScreenAnimate(c.file, "text", c.loop, ""), 2) << c.file;
        ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr) << c.file;
        EXPECT_TRUE(Quest_3D.pOnRender == &QDX9_Cube::OnRenderFullScrAnim) << c.file;
        EXPECT_TRUE(Quest_3D.pOldOnRender == &QDX9_Cube::OnRenderStandIn) << c.file;
        EXPECT_FLOAT_EQ(Quest_3D.FullScrAnim.ScaleX, 1.6f) << c.file;
        EXPECT_FLOAT_EQ(Quest_3D.FullScrAnim.ScaleY, 1.6f) << c.file;
        EXPECT_EQ(Quest_3D.FullScrAnim.isLoop, c.loop[0] == 's' ? 1 : 0) << c.file;
        EXPECT_EQ(Quest_3D.FullScrAnim.isSoundStart, 1) << c.file;
        EXPECT_EQ(Quest_3D.FullScrAnim.SubTitres, nullptr) << c.file;
    }
    EXPECT_TRUE(LogHas("  StartFullScreenAnimate(film.bik,text,sound_cycle)"));
    EXPECT_TRUE(LogHas("  AVIFileName=" + GamePath() + "\\Fullanim\\intro.bik"));
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", "subs.txt"), 2);
    ASSERT_NE(Quest_3D.FullScrAnim.SubTitres, nullptr);
    EXPECT_EQ(Quest_3D.FullScrAnim.SubTitres->MaxElm, 1);
}

// A start that fails logs its line, answers 0 and leaves no film and the handler as it was.
TEST_F(FilmsTest, AFailedStartChangesNothing)
{
    struct Case {
        const char* file;
        std::string line;
    };
    const Case cases[] = {
        {"", "StartFullScreenAnimate(): Error! parm0 is empty!"},
        {"missing.bik", "StartFullScreenAnimate(): Error GetMemPtr4File(missing.bik)==NULL"},
        {"$\\missing.bik",
         "StartFullScreenAnimate(): Error! FullScrAnim.AVI(" + GamePath() + "\\Fullanim\\missing.bik)->OpenError!"},
    };
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderStandIn;
    Quest_3D.pOldOnRender = nullptr;
    for (const Case& c : cases) {
        EXPECT_EQ(Quest_3D.StartFullScreenAnimate(c.file, "", "", "subs.txt"), 0) << c.file;
        EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr) << c.file;
        EXPECT_EQ(Quest_3D.FullScrAnim.SubTitres, nullptr) << c.file;
        EXPECT_TRUE(Quest_3D.pOnRender == &QDX9_Cube::OnRenderStandIn) << c.file;
        EXPECT_TRUE(Quest_3D.pOldOnRender == nullptr) << c.file;
        EXPECT_TRUE(LogHas(c.line)) << c.line;
    }
}

// The strips beside the film's 640 x 400 area are zeroed in the FRONT texture, in 16 and
// 32 bits alike; the area itself is left to the film.
TEST_F(FilmsTest, TheStartBlanksTheStripsBesideTheFilm)
{
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(Glb::g_d3d_device, 1024, 1024, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        IDirect3DTexture8* own = Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture;
        Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture = texture;
        Fill(texture, 0xFFFFFFFF);
        ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
        struct Probe {
            int x, y;
        };
        const Probe probes[] = {{0, 392}, {647, 407}, {632, 0}, {640, 200}, {10, 10}, {631, 391}, {648, 0}, {0, 408}};
        for (const Probe& p : probes) {
            const bool black = (p.x >= 632 && p.x < 648 && p.y < 408) || (p.y >= 392 && p.y < 408 && p.x < 648);
            EXPECT_EQ(Near(Pixel(texture, p.x, p.y), 0x000000), black) << format << " at " << p.x << "," << p.y;
        }
        Quest_3D.FullScrAnim.Release();
        Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture = own;
        texture->Release();
    }
}

// One film through the real frame on the manual clock: each frame decodes when Bink's pace
// says it is due, counted from 1; it is drawn scaled 1.6 over the band from (0, 32); the
// frame that showed the last picture closes it, gives the screen back and resumes the script.
TEST_F(FilmsTest, AFilmPlaysThroughTheFrameAndResumesItsScript)
{
    ScriptProbe script;
    Quest_3D.MouseState.ButtonState = 1;
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    ClearLog();

    struct Step {
        double advance;
        unsigned frame;  // CurrFrame after the frame
    };
    const Step steps[] = {{0.0, 1}, {0.01, 1}, {0.035, 2}, {0.04, 3}, {0.04, 4}};
    for (const Step& s : steps) {
        const host::test::Frame frame = FrameAfter(s.advance);
        ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr);
        EXPECT_EQ(Quest_3D.FullScrAnim.AVI->CurrFrame, s.frame) << "+" << s.advance;
        EXPECT_TRUE(Near(Centre(frame), Grey(kLumas[s.frame - 1]))) << std::hex << Centre(frame);
        // Near the band's corner (the edge itself blends with the black strips).
        EXPECT_TRUE(Near(frame.At(1019, 32 + 635) & 0xFFFFFF, Grey(kLumas[s.frame - 1])));
        EXPECT_EQ(frame.At(512, 20) & 0xFFFFFF, 0u) << "the bar above";
        EXPECT_EQ(Quest_3D.MouseState.ButtonState, 1) << "the mouse is not handled during a film";
        EXPECT_FALSE(script.Resumed());
    }
    const host::test::Frame last = FrameAfter(0.04);
    EXPECT_TRUE(Near(Centre(last), Grey(kLumas[4])));
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_TRUE(Quest_3D.pOnRender == &QDX9_Cube::OnRenderStandIn);
    EXPECT_EQ(Quest_3D.MouseState.ButtonState, 0);
    EXPECT_TRUE(script.Resumed());
    EXPECT_TRUE(LogHas("  PostPresent_4FullAnim(): Close FullScrAnim"));
}

// The last picture of a film becomes the first picture of a cross-fade.
TEST_F(FilmsTest, TheLastFrameGoesIntoTheCrossFadeTexture)
{
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    FrameAfter(0.0);
    FrameAfter(0.04);
    Fill(Quest_3D.TEMPTex.Get_Texture(), 0xFF0000FF);
    Quest_3D.CopyLastFrameFullScreenAnim2TEMPTex4Transfuse();
    EXPECT_TRUE(Near(Pixel(Quest_3D.TEMPTex.Get_Texture(), 320, 200), Grey(kLumas[1])));
    EXPECT_TRUE(Near(Pixel(Quest_3D.TEMPTex.Get_Texture(), 639, 399), Grey(kLumas[1])));
}

// Subtitles stand below the band in 0xFFC8C8C8 while their frames show, only with subtitles on.
TEST_F(FilmsTest, SubtitlesAreDrawnBelowTheBand)
{
    auto lit = [](const host::test::Frame& frame) {
        int count = 0;
        for (int y = 32 + 640; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if ((frame.At(x, y) & 0xFFFFFF) == 0xC8C8C8) ++count;
        return count;
    };
    for (int on : {1, 0}) {
        Glb::isSubTitresOn = on;
        ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", "subs.txt"), 2);
        const host::test::Frame frame = FrameAfter(0.0);
        if (on)
            EXPECT_GT(lit(frame), 20);
        else
            EXPECT_EQ(lit(frame), 0);
        Quest_3D.FullScrAnim.Release();
    }
    Glb::isSubTitresOn = 1;
}

// A screen copy during a film shows the film's last picture, in the band of the layout it
// is made with.
TEST_F(FilmsTest, AScreenCopyDuringAFilmShowsItsPicture)
{
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    FrameAfter(0.0);
    FrameAfter(0.04);
    QScreenLayoutStruct layout640{};
    layout640.Init(640);
    ASSERT_EQ(Quest_3D.CopyScreen2Texture(&layout640), 1);
    IDirect3DTexture8* dump = Quest_3D.ScreenDumpTex.Get_Texture();
    EXPECT_TRUE(Near(Pixel(dump, 600, 400), Grey(kLumas[1]))) << std::hex << Pixel(dump, 600, 400);
    EXPECT_TRUE(Near(Pixel(dump, 320, 220), Grey(kLumas[1])));
}

// A film with "_snd." in its name plays its own track; its frames then follow what has been
// heard, not the clock.
TEST_F(FilmsTest, ASoundFilmFollowsItsTrack)
{
    host::test::UseLoopbackAudio(44100);
    ASSERT_TRUE(Quest_3D.InitDirectSound());
    Glb::Sound_Volume = 50;
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film_snd.bik", "", "", ""), 2);
    Glb::Sound_Volume = 100;
    EXPECT_FLOAT_EQ(Quest_3D.FullScrAnim.ScaleX, 16.0f);
    auto* source = dynamic_cast<QBINKStruct*>(Quest_3D.FullScrAnim.AVI->Video);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(bink::VolumeOf(source->hBink, 0), 50 * 327);
    FrameAfter(0.0);
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI->CurrFrame, 1u);
    FrameAfter(0.1);
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI->CurrFrame, 1u) << "nothing heard yet";
    host::test::RenderAudio(44100 / 25 + 200);
    FrameAfter(0.0);
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI->CurrFrame, 2u);
    Quest_3D.FullScrAnim.Release();
    Quest_3D.ReleaseDirectSound();
}

// A cross-fade into a film: the old screen fades out over the running film; the wait's end
// leaves the colour and the script alone, and the film's end resumes the script.
TEST_F(FilmsTest, ACrossFadeIntoAFilmEndsWithTheFilm)
{
    ScriptProbe script;
    Fill(Quest_3D.TEMPTex.Get_Texture(), 0xFFFF0000);
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    Quest_3D.isTransfuse = 1;
    Quest_3D.Cursor.isCursorHidden = 1;
    Quest_3D.ShaderColor[0] = 0.5f;
    Quest_3D.StepTimer.Arm(2, 20.0f);

    host::test::Frame frame = FrameAfter(0.0);
    // The first frame already has the first alpha (Present's pacing moves the clock on
    // before PostRender steps the wait again).
    EXPECT_GE(Quest_3D.StepTimer.Counter, 1);
    EXPECT_LE(Quest_3D.StepTimer.Counter, 2);
    const std::uint32_t first = Centre(frame);
    EXPECT_GT(int(first >> 16), int(first & 0xFF) + 60) << std::hex << first << ": mostly the old screen";
    frame = FrameAfter(0.04);
    frame = FrameAfter(0.04);
    frame = FrameAfter(0.04);
    EXPECT_EQ(Quest_3D.StepTimer.Counter, 0);
    EXPECT_EQ(Quest_3D.isTransfuse, 0);
    EXPECT_EQ(Quest_3D.Cursor.isCursorHidden, 0);
    EXPECT_FLOAT_EQ(Quest_3D.ShaderColor[0], 0.5f);
    EXPECT_FALSE(script.Resumed()) << "the film still plays";
    ASSERT_NE(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_TRUE(Near(Centre(frame), Grey(kLumas[Quest_3D.FullScrAnim.AVI->CurrFrame - 1])));
    for (int i = 0; i < 5 && Quest_3D.FullScrAnim.AVI; ++i) FrameAfter(0.04);
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_TRUE(script.Resumed());
    Quest_3D.ShaderColor[0] = 1.0f;
}

// Without a FRONT texture the film is not advanced into it, with a line; the logo's loop
// closes a film that ended through PostPresent_4FullAnim as the frame does.
TEST_F(FilmsTest, AMissingFrontTextureIsLoggedAndTheLogoLoopClosesTheFilm)
{
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    IDirect3DTexture8* own = Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture;
    Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture = nullptr;
    FrameAfter(0.0);
    Quest_3D.Env_Cube.textures[FRONT].m_d3d_texture = own;
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI->CurrFrame, 0u);
    EXPECT_TRUE(LogHas("QAVIClass(film.bik)::ShowNextFrame2Texture(...,Texture,...): Error! Texture==NULL"));

    Quest_3D.FullScrAnim.AVI->isLooped = 1;
    Quest_3D.PostPresent_4FullAnim();
    EXPECT_EQ(Quest_3D.FullScrAnim.AVI, nullptr);
    EXPECT_TRUE(Quest_3D.pOnRender == &QDX9_Cube::OnRenderStandIn);
}

// A subtitle line wider than the screen starts at its left edge instead of vanishing.
TEST_F(FilmsTest, AnOverwideSubtitleLineStartsAtTheLeftEdge)
{
    WriteWholeFile(GamePath() + "/wide.txt", "StartCadr:1,EndCadr:3\n" + std::string(400, 'W') + "\n");
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", "wide.txt"), 2);
    const host::test::Frame frame = FrameAfter(0.0);
    int left = 0;
    for (int y = 32 + 640; y < 768; ++y)
        for (int x = 0; x < 40; ++x)
            if ((frame.At(x, y) & 0xFFFFFF) == 0xC8C8C8) ++left;
    EXPECT_GT(left, 5);
}

// An AVI film's frames are stored bottom-up: the handler mirrors them into the band, so
// the picture stands upright (red above, blue below).
TEST_F(FilmsTest, AnAviFilmIsShownUpright)
{
    const std::string avi = GamePath() + "/updown.avi";
    const std::string make = "ffmpeg -loglevel error -y -filter_complex "
                             "\"color=c=red:s=640x200:d=1[a];color=c=blue:s=640x200:d=1[b];[a][b]vstack\" "
                             "-frames:v 2 -r 25 -c:v mjpeg -q:v 2 '" + avi + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(Quest_3D.StartFullScreenAnimate("film.bik", "", "", ""), 2);
    // The film record with an AVI source in place of its Bink one, its frame 0 in FRONT.
    QFullAnim_AVIClass* film = Quest_3D.FullScrAnim.AVI;
    delete film->Video;
    film->Video = new QAVIStruct(avi.c_str());
    ASSERT_EQ(film->Video->isError, 0);
    ASSERT_EQ(film->Video->VideoType, VIDEO_TYPE_AVI);
    const RECT rect{0, 0, 640, 400};
    film->PutFrame2Tex(Front(), 0, &rect);
    ASSERT_TRUE(Near(Pixel(Front(), 320, 50), 0x0000FF, 24)) << "the texture holds it upside down";
    const host::test::Frame frame = FrameAfter(0.0);
    EXPECT_TRUE(Near(frame.At(512, 32 + 100) & 0xFFFFFF, 0xFF0000, 24)) << std::hex << frame.At(512, 132);
    EXPECT_TRUE(Near(frame.At(512, 32 + 540) & 0xFFFFFF, 0x0000FF, 24)) << std::hex << frame.At(512, 572);
}

}  // namespace
