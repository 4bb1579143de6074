#include "media_test_support.h"

#include "media/sprite.h"
#include "platform/d3dx8/d3dx8.h"

namespace {

using namespace mediatest;

constexpr std::uint32_t kRed = 0xC01010;

class SpritesTest : public MediaTest {
protected:
    static void SetUpTestSuite()
    {
        MediaTest::SetUpTestSuite();
        const std::string glow = Bink(24, 16, {235, 100}, 255);
        AddScene("Sprites", {
            {"Sprites.scc",
             "&Sprites\n"
             "{\n"
             "5=Sprite(a.ppm,10,20,RIGHT);\n"
             "2 = Sprite ( b.ppm , 0 , 0 , front );\n"
             "3=Sprite(missing.ppm,0,0,FRONT);\n"
             "4=Sprite(c.ppm,1,2,Left);\n"
             "6=AlphaBINKSprite(plain.bik,0,0,FRONT);\n"
             "7=AlphaBINKSprite(a_glow.bik,3,4,BACKK);\n"
             "8=Sprite(a_glow.bik,5,6,UPPPP);\n"
             "9=Sprite(bad);\n"
             "10=Sprite(d.ppm,1);\n"
             "11=Nothing(a.ppm,0,0,FRONT);\n"
             "}\n"
             "&ActiveSprites\n"
             "{\n"
             "0=ActiveSprite(a_glow.bik,a_glow.bik,100,200,FRONT);\n"
             "1=ActiveSprite(a_glow.bik,a_missing.bik,0,0,FRONT);\n"
             "2=ActiveSprite(a_glow.bik,plain.bik,0,0,FRONT);\n"
             "3=ActiveSprite(a_glow.bik,7,8,FRONT);\n"
             "}\n"},
            {"a.ppm", Ppm(6, 4, kRed, {{0, 0, 0x000000}, {1, 0, 0x010101}})},
            {"b.ppm", Ppm(3, 5, 0x10C010)},
            {"c.ppm", Ppm(2, 2, 0x1010C0)},
            {"d.ppm", Ppm(2, 2, 0x1010C0)},
            {"a_glow.bik", glow},
            {"plain.bik", Bink(16, 16, {128})},
        });
        AddScene("BraceLine", {
            {"BraceLine.scc", "&Sprites\n{ 0=Sprite(a.ppm,0,0,FRONT);\n1=Sprite(b.ppm,0,0,FRONT);\n}\n"},
            {"a.ppm", Ppm(2, 2, kRed)},
            {"b.ppm", Ppm(3, 3, kRed)},
        });
    }

    static QSpriteArrayClass& Sprites() { return Quest_3D.SceneMedia.Sprites; }
    static IDirect3DTexture8* Face(int face) { return Quest_3D.Env_Cube.textures[face].Get_Texture(); }
};

// Numbers are positions: a sprite that fails shifts the later ones down; faces by their
// words without regard to case (any other word is FRONT); blanks anywhere are ignored;
// statements that are not of the form are passed over with a line.
TEST_F(SpritesTest, TheSectionsKeepTheSpritesThatLoadInOrder)
{
    ASSERT_EQ(Load("Sprites"), 1);
    struct Want {
        const char* file;
        int x, y, face, hidden, width, height;
        bool texture;
    };
    const Want want[] = {
        {"a.ppm", 10, 20, 1, 1, 6, 4, true},       {"b.ppm", 0, 0, 0, 1, 3, 5, true},
        {"c.ppm", 1, 2, 0, 1, 2, 2, true},         {"a_glow.bik", 3, 4, 2, 0, 24, 16, true},
        {"a_glow.bik", 5, 6, 5, 1, 0, 0, false},
    };
    ASSERT_EQ(Sprites().Size(), int(std::size(want)));
    for (int i = 0; i < Sprites().Size(); ++i) {
        QSpriteClass* s = Sprites()[i];
        const Want& w = want[i];
        EXPECT_STREQ(s->FileName, w.file) << i;
        EXPECT_EQ(s->X, w.x) << i;
        EXPECT_EQ(s->Y, w.y) << i;
        EXPECT_EQ(s->Face, w.face) << i;
        EXPECT_EQ(s->isHide, w.hidden) << i;
        EXPECT_EQ(s->Width, w.width) << i;
        EXPECT_EQ(s->Height, w.height) << i;
        EXPECT_EQ(s->SpriteTex != nullptr, w.texture) << i;
        EXPECT_EQ(s->isLoadError, 0) << i;
        if (w.texture) {
            EXPECT_EQ(s->DestRect.left, w.x) << i;
            EXPECT_EQ(s->DestRect.bottom, w.y + w.height) << i;
            EXPECT_EQ(s->SrcRect.right, w.width) << i;
        }
    }
    ASSERT_EQ(Quest_3D.SceneMedia.ActiveSprites.Size(), 1);
    auto* active = dynamic_cast<QActiveSpriteClass*>(Quest_3D.SceneMedia.ActiveSprites[0]);
    ASSERT_NE(active, nullptr);
    EXPECT_NE(active->ActiveSpriteTex, nullptr);
    EXPECT_STREQ(active->ActiveFileName, "a_glow.bik");
    EXPECT_EQ(active->X, 100);

    for (const char* line : {
             "QSpriteClass::Init(): Error!: [PACKED] GetMemPtr4File(missing.ppm)==NULL!",
             "AlphaBINKSpriteClass::QAlphaBINKSpriteClass(): Error fileName(plain.bik) is not BINK or this BINK is "
             "not alphablending!",
             "QSpriteArrayClass::CreateFromFile(): Error! statement(9=Sprite(bad)) is not of the form N=Kind(...) "
             "with 4 arguments, skipped!",
             "QSpriteArrayClass::CreateFromFile(): Error! statement(10=Sprite(d.ppm,1)) is not of the form "
             "N=Kind(...) with 4 arguments, skipped!",
             "QActiveSpriteClass::QActiveSpriteClass(): Error!: GetMemPtr4File(a_missing.bik)==NULL!",
             "QActiveSpriteClass::QActiveSpriteClass(): Error fileName(plain.bik) is not BINK or this BINK is not "
             "alphablending!",
             "QSpriteArrayClass::CreateActiveFromFile(): Error! statement(3=ActiveSprite(a_glow.bik,7,8,FRONT)) is not "
             "of the form N=Kind(...) with 5 arguments, skipped!",
         })
        EXPECT_TRUE(LogHas(line)) << line;
}

// The line of the section's opening brace is passed over whole, with a statement on it.
TEST_F(SpritesTest, AStatementOnTheBraceLineIsLost)
{
    ASSERT_EQ(Load("BraceLine"), 1);
    ASSERT_EQ(Sprites().Size(), 1);
    EXPECT_STREQ(Sprites()[0]->FileName, "b.ppm");
}

// The alpha sprite's picture is frame 0 of its video, alpha kept.
TEST_F(SpritesTest, AnAlphaBinkSpriteHoldsFrameZero)
{
    ASSERT_EQ(Load("Sprites"), 1);
    QSpriteClass* glow = Sprites()[3];
    const std::uint32_t pixel = Pixel(glow->SpriteTex, 5, 5);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_TRUE(Near(pixel, 0xFFFFFF)) << std::hex << pixel;  // luma 235: white
}

// Opaque black becomes transparent at load; near black stays. Copied into a face texture
// (which has no alpha) the keyed pixel arrives black, the rest as it is; a hidden sprite
// changes nothing and answers 0; a sprite without a picture or a target answers -1.
TEST_F(SpritesTest, ShowSpriteCopiesThePictureIntoItsFaceOnce)
{
    ASSERT_EQ(Load("Sprites"), 1);
    QSpriteClass* a = Sprites()[0];
    EXPECT_EQ(Pixel(a->SpriteTex, 0, 0), 0x00000000u);
    EXPECT_EQ(Pixel(a->SpriteTex, 1, 0), 0xFF010101u);

    IDirect3DTexture8* right = Face(RIGHT);
    Fill(right, 0xFF808080);
    EXPECT_EQ(a->Draw(right, D3DX_FILTER_NONE), 0) << "hidden";
    EXPECT_TRUE(Near(Pixel(right, 12, 22), 0x808080));
    EXPECT_EQ(Sprites()[4]->Draw(right, D3DX_FILTER_NONE), 0) << "hidden";
    Sprites()[4]->isHide = 0;
    EXPECT_EQ(Sprites()[4]->Draw(right, D3DX_FILTER_NONE), -1) << "no picture";
    EXPECT_EQ(Sprites()[3]->Draw(nullptr, D3DX_FILTER_NONE), -1) << "no target";

    Quest_3D.isPuzzleScreen = 0;
    Quest_3D.ShowSprite(0);
    EXPECT_EQ(a->isHide, 0);
    EXPECT_TRUE(Near(Pixel(right, 10, 20), 0x000000)) << std::hex << Pixel(right, 10, 20);
    EXPECT_TRUE(Near(Pixel(right, 11, 20), 0x010101));
    EXPECT_TRUE(Near(Pixel(right, 12, 22), kRed)) << std::hex << Pixel(right, 12, 22);
    EXPECT_TRUE(Near(Pixel(right, 16, 22), 0x808080)) << "outside the picture";
    ASSERT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.Get(0), 0);

    // Numbers that are no sprite change nothing.
    Quest_3D.ShowSprite(-1);
    Quest_3D.ShowSprite(99);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);
}

// On a plain puzzle screen the picture goes into the puzzle picture (FRONT); on an alpha
// puzzle screen it waits in StartSprites for the layer, which the next frame empties.
TEST_F(SpritesTest, OnPuzzleScreensThePictureGoesToThePuzzle)
{
    ASSERT_EQ(Load("Sprites"), 1);
    IDirect3DTexture8* front = Face(FRONT);
    Fill(front, 0xFF808080);
    Quest_3D.isPuzzleScreen = 1;
    Quest_3D.isAlphaPuzzle = 0;
    Quest_3D.ShowSprite(0);
    EXPECT_TRUE(Near(Pixel(front, 12, 22), kRed));

    Fill(front, 0xFF808080);
    Quest_3D.isAlphaPuzzle = 1;
    Quest_3D.ShowSprite(1);
    EXPECT_TRUE(Near(Pixel(front, 1, 1), 0x808080));
    ASSERT_EQ(Quest_3D.StartSprites.Size(), 1);
    EXPECT_EQ(Quest_3D.StartSprites[0], Sprites()[1]);
    FrameAfter(0.02);
    EXPECT_EQ(Quest_3D.StartSprites.Size(), 0);
}

// A video sprite plays once as an animation on a puzzle screen, and in a cube scene changes
// nothing and records nothing.
TEST_F(SpritesTest, AVideoSpritePlaysOnlyOnPuzzleScreens)
{
    ASSERT_EQ(Load("Sprites"), 1);
    Quest_3D.isPuzzleScreen = 0;
    Quest_3D.ShowSprite(4);
    EXPECT_EQ(Sprites()[4]->isHide, 1);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 0);
    EXPECT_EQ(Quest_3D.SceneMedia.Play_AVIs.Size(), 0);

    Quest_3D.isPuzzleScreen = 1;
    Quest_3D.ShowSprite(4);
    EXPECT_EQ(Sprites()[4]->isHide, 0);
    ASSERT_EQ(Quest_3D.SceneMedia.Play_AVIs.Size(), 1);
    QAVIClass* avi = Quest_3D.SceneMedia.Play_AVIs[0];
    EXPECT_EQ(avi->numAVI, -1);
    EXPECT_EQ(avi->X, 5);
    EXPECT_EQ(avi->Y, 6);
    EXPECT_EQ(Quest_3D.StartAVIs.GetIndex(avi), 0);
    ASSERT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);
    EXPECT_EQ(Quest_3D.StartedSpritesNums.Get(0), 4);
}

// An alpha sprite runs as a looping animation numbered -n; a second start of the same
// sprite is refused with a line and the first goes on. Sprite 0's animation (number 0) is
// not a background record's: LoadFonAVI(0) would still start the record.
TEST_F(SpritesTest, ShowAlphaSpriteStartsOneLoopingAnimationPerSprite)
{
    ASSERT_EQ(Load("Sprites"), 1);
    Quest_3D.ShowAlphaSprite(4);
    ASSERT_EQ(Quest_3D.SceneMedia.Fon_AVIs.Size(), 1);
    QAVIClass* first = Quest_3D.SceneMedia.Fon_AVIs[0];
    EXPECT_EQ(first->numAVI, -4);
    EXPECT_EQ(first->Face, 5);
    Quest_3D.ShowAlphaSprite(4);
    EXPECT_EQ(Quest_3D.SceneMedia.Fon_AVIs.Size(), 1);
    EXPECT_EQ(Quest_3D.SceneMedia.Fon_AVIs[0], first);
    EXPECT_TRUE(LogHas("PlayAlphaSpriteAlphaBINK(4): Error! This Number is Exist!!!"));
    ASSERT_EQ(Quest_3D.StartedSpritesNums.MaxElm, 1);

    // A picture sprite is no video: nothing.
    Quest_3D.ShowAlphaSprite(0);
    EXPECT_EQ(Quest_3D.SceneMedia.Fon_AVIs.Size(), 1);
}

}  // namespace
