// Sounds started by a script reach the player through the real frame: queued before it,
// heard after it, placed for the view in a cube scene and without direction elsewhere.
#include "sound_level_support.h"

#include "media/sound/sound_track_3d.h"
#include "media/video/avi_class.h"
#include "platform/win32/com_object.h"
#include "platform/win32/file_api.h"
#include "scene/animate.h"

#include <cstdlib>

using namespace soundlevel;

namespace {

// Counts the placements a track sends to its 3-D buffer.
class PlacementCounter final : public win32::ComObject<IDirectSound3DBuffer> {
public:
    HRESULT SetPosition(D3DVALUE, D3DVALUE, D3DVALUE, DWORD) override
    {
        ++calls;
        return DS_OK;
    }
    int calls = 0;
};

class RenderSoundTest : public SoundLevelTest {
protected:
    static void SetUpTestSuite()
    {
        SoundLevelTest::SetUpTestSuite();
        std::string tool = std::string(VELM_BINARY_DIR) + "/tools/velm-demo-gen global " + game_->path();
        ASSERT_EQ(std::system((tool + " > /dev/null").c_str()), 0);
    }
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        ASSERT_TRUE(Quest_3D.CreateDirect3D());
        ASSERT_TRUE(Quest_3D.InitDirect3DDevice(Glb::ResolutionNum, Glb::ScreenBitsNum));
        Quest_3D.Init();
        Quest_3D.QDX9_Cube_Core::WarmUpRender();
        Glb::X_x = 960;
        Glb::Y_y = 720;
        Glb::Speed_X = Glb::Speed_Y = 0;
    }
    void TearDown() override
    {
        Quest_3D.Release();
        Quest_3D.pOnRender = nullptr;
        SoundLevelTest::TearDown();
    }
    // A two-frame Bink film of the game's carrier picture.
    static std::string Film()
    {
        const std::string film = *game_ / "anim.bik";
        const std::string make = std::string(VELM_BINARY_DIR) + "/tools/velm-bink " + film + " " +
                                 (*game_ / "Global/TEMPTex.jpg") + " " + (*game_ / "Global/TEMPTex.jpg") +
                                 " > /dev/null";
        return std::system(make.c_str()) == 0 ? film : std::string();
    }
    static void Frame()
    {
        Advance(0.02);
        ASSERT_TRUE(Quest_3D.Render());
    }
    // Left and right levels of the next tenth of a second, once the mixer has moved the
    // sound to its new place.
    static std::pair<double, double> Heard()
    {
        auto mix = Mix(0.15);
        return {soundtest::Rms(mix, 0, 2205), soundtest::Rms(mix, 1, 2205)};
    }
};

}  // namespace

// On a puzzle screen the sound starts after the frame, straight ahead on both sides.
TEST_F(RenderSoundTest, PuzzleScreenSoundIsHeardAfterTheFrameWithoutDirection)
{
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderPuzzleScreen;
    Quest_3D.StartSound("$\\tone.wav", 240.0, 0, 1);
    auto [beforeL, beforeR] = Heard();
    EXPECT_LT(beforeL + beforeR, 1e-5) << "queued, not started";
    Frame();
    auto [left, right] = Heard();
    EXPECT_GT(left, 0.05);
    EXPECT_NEAR(left, right, left * 0.05) << "no direction off a cube scene";
}

// In a cube scene the sound is placed for the view when it starts, and follows the view.
TEST_F(RenderSoundTest, CubeSceneSoundIsPlacedForTheView)
{
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    // Direction 240 is yaw 480: a quarter turn left of the view at 960.
    Quest_3D.StartSound("$\\tone.wav", 240.0, 0, 1);
    Frame();
    auto [left, right] = Heard();
    EXPECT_GT(left, 10 * right) << "the sound is on the left";
    Glb::X_x = 0;  // now a quarter turn right of the view
    for (int i = 0; i < 4; ++i) Frame();
    auto [left2, right2] = Heard();
    EXPECT_GT(right2, 10 * left2) << "it follows the view";
}

// The sound of an animation started since the last frame starts with the frame, placed for
// the view; the queue is empty afterwards.
TEST_F(RenderSoundTest, AnAnimationsSoundStartsWithTheFrame)
{
    const std::string film = Film();
    ASSERT_FALSE(film.empty());
    QPlay_AVIClass avi(7, film.c_str(), Game("Global/Sound/tone.wav").c_str(), 0, 0, 0, nullptr, 0, 0);
    ASSERT_EQ(avi.OpenError, 0);
    ASSERT_NE(avi.SoundTrack, nullptr) << "the animation's sound is a positional track";
    EXPECT_EQ(avi.SoundTrack->isSoundOk(), 1);
    EXPECT_EQ(avi.SoundTrack->Direction, 0);
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Glb::X_x = 480;
    Quest_3D.Sound.StartSoundAVIs.Add(&avi);
    auto [beforeL, beforeR] = Heard();
    EXPECT_LT(beforeL + beforeR, 1e-5);
    Frame();
    EXPECT_EQ(Quest_3D.Sound.StartSoundAVIs.Size(), 0);
    auto [left, right] = Heard();
    EXPECT_GT(left, 10 * right) << "yaw 480 against direction 0: the sound is on the left";
    delete avi.SoundTrack;
    avi.SoundTrack = nullptr;
}

// The two MP3 switches come from the script variables when the script manager starts;
// with OFF_MP3_SOUND no music or noise plays afterwards.
TEST_F(RenderSoundTest, TheMP3SwitchesComeFromTheScriptVariables)
{
    struct Case { const char* value; int on; };
    for (const Case& c : {Case{"FALSE", 0}, Case{"true", 1}, Case{"TRUE", 1}}) {
        Glb::isOFF_MP3_SOUND = Glb::isDEBUG_MP3_SOUND = 0;
        for (const char* name : {"OFF_MP3_SOUND", "DEBUG_MP3_SOUND"}) {
            QVariableClass* variable = Quest_3D.ScriptManager.Globals.Variables.GetVariableByName(name);
            ASSERT_NE(variable, nullptr) << name;
            variable->Set(c.value);
        }
        EXPECT_EQ(Quest_3D.QDX9_Cube_AnimSound::InitScriptManager(), 1);
        EXPECT_EQ(Glb::isOFF_MP3_SOUND, c.on) << c.value;
        EXPECT_EQ(Glb::isDEBUG_MP3_SOUND, c.on) << c.value;
    }
    EXPECT_EQ(Quest_3D.StartMP3("$\\tone_3s.mp3", 0, 0, 100), 1);
    EXPECT_EQ(Quest_3D.Noise.Start("Two", 0, Glb::hWnd), 1);
    EXPECT_EQ(Quest_3D.Sound.MP3Players.Size(), 0);
    EXPECT_EQ(Quest_3D.Noise.isOn, 0);
    EXPECT_LT(soundtest::Rms(Mix(0.1), 0), 1e-5);
}

// Every fourth frame of a cube scene the sound of a moving animation takes the direction of
// its path's point for the current frame, and background animations' sounds are placed too.
TEST_F(RenderSoundTest, MovingAndBackgroundAnimationSoundsFollowTheirPlaces)
{
    const std::string film = Film();
    ASSERT_FALSE(film.empty());
    // The film mapped as a pack's entry is; the animation reads it while it lives.
    HANDLE file = CreateFileA(film.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    ASSERT_NE(mapping, nullptr);
    const void* bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    ASSERT_NE(bytes, nullptr);
    static QMoovedPointArrayClass path;
    path.Clear();
    path.Add(new QMoovedPointStruct{FACE_FRONT, 0, 10, 0, 0, 240.0});
    auto* moving = new QMemPlayMooved_BINK_External_Class(8, bytes, Game("Global/Sound/tone.wav").c_str(), 0, 0,
                                                          0, nullptr, 0, 0, "anim.bik");
    ASSERT_EQ(moving->OpenError, 0);
    ASSERT_NE(moving->SoundTrack, nullptr);
    moving->pMoovedPoints = &path;
    // The scene's lists own the animations and the sound list the played-once sound.
    Quest_3D.Sound.Sounds.Add(moving->SoundTrack);
    Quest_3D.SceneMedia.Mooved_AVIs.Add(moving);
    auto* background = new QFon_AVIClass(9, film.c_str(), Game("Global/Sound/short.wav").c_str(), 0, 0, 0, nullptr,
                                         0, 0);
    ASSERT_NE(background->SoundTrack, nullptr);
    Quest_3D.SceneMedia.Fon_AVIs.Add(background);
    auto* backgroundTrack = static_cast<Q3DSoundTrackClass*>(background->SoundTrack);
    auto* placements = new PlacementCounter;
    backgroundTrack->pDSB->Release();
    backgroundTrack->pDSB = placements;

    // The frame's own steps alone: the animation pass would start the background animation
    // and queue its sound as well.
    Quest_3D.pOnRender = &QDX9_Cube::OnRenderCubeScene;
    Quest_3D.PostRender();
    EXPECT_EQ(moving->SoundTrack->Direction, 480) << "the path's point, in yaw units";
    EXPECT_EQ(placements->calls, 1);
    moving->SoundTrack->Set_Direction(0.0);
    for (int i = 0; i < 3; ++i) Quest_3D.PostRender();
    EXPECT_EQ(moving->SoundTrack->Direction, 0) << "not placed in between";
    EXPECT_EQ(placements->calls, 1);
    Quest_3D.PostRender();
    EXPECT_EQ(moving->SoundTrack->Direction, 480) << "placed again at the fourth frame after";
    EXPECT_EQ(placements->calls, 2);
    Quest_3D.SceneMedia.Mooved_AVIs.Clear();
    UnmapViewOfFile(bytes);
}
