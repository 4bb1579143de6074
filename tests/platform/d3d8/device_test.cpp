#include "device_fixture.h"

#include <cstdio>

namespace {

// Every mode of the display table, in both depths, gives a back buffer of that size and format.
TEST_F(DeviceTest, CreatesTheFiveModesInBothDepths)
{
    const UINT modes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
        for (const auto& m : modes) {
            ASSERT_EQ(Create(m[0], m[1], format), D3D_OK) << m[0] << "x" << m[1] << " format " << format;
            IDirect3DSurface8* back = nullptr;
            ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
            D3DSURFACE_DESC desc{};
            back->GetDesc(&desc);
            back->Release();
            EXPECT_EQ(desc.Width, m[0]);
            EXPECT_EQ(desc.Height, m[1]);
            EXPECT_EQ(desc.Format, format);
        }
    }
}

TEST_F(DeviceTest, RefusesOtherModesAndFailsAsTheSwitchboardSays)
{
    EXPECT_EQ(Create(700, 500, D3DFMT_X8R8G8B8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(Create(640, 480, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE);

    host::test::SetFault("CreateDevice>640x480", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Create(800, 600, D3DFMT_X8R8G8B8), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(Create(640, 480, D3DFMT_R5G6B5), D3D_OK);
    host::test::SetFault("CreateDevice", D3DERR_INVALIDCALL);
    EXPECT_EQ(Create(640, 480, D3DFMT_R5G6B5), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
}

TEST_F(DeviceTest, Direct3DCreate8WantsTheSdkVersion)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
    host::test::SetFault("Direct3DCreate8", 0);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

// Clear rectangles are clipped to the viewport; with no rectangles the whole viewport clears.
TEST_F(DeviceTest, ClearsAreClippedToTheViewport)
{
    ClearBack(0xFF000000);
    D3DVIEWPORT8 vp{100, 50, 200, 100, 0.0f, 0.0f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    const D3DRECT rects[2] = {{0, 0, 150, 60}, {280, 140, 640, 480}};
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0), D3D_OK);

    struct Case { int x, y; DWORD expected; const char* what; };
    const Case cases[] = {
        {100, 50, 0x00FF00, "first rectangle, inside the viewport"},
        {149, 59, 0x00FF00, "first rectangle's last pixel"},
        {99, 50, 0x000000, "first rectangle, left of the viewport"},
        {100, 49, 0x000000, "first rectangle, above the viewport"},
        {150, 55, 0x000000, "right of the first rectangle"},
        {280, 140, 0x00FF00, "second rectangle"},
        {299, 149, 0x00FF00, "the viewport's last pixel"},
        {300, 149, 0x000000, "second rectangle, right of the viewport"},
        {299, 150, 0x000000, "second rectangle, below the viewport"},
    };
    for (const Case& c : cases) EXPECT_EQ(BackPixel(c.x, c.y), c.expected) << c.what;

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0), D3D_OK);
    EXPECT_EQ(BackPixel(100, 50), 0x0000FFu);
    EXPECT_EQ(BackPixel(299, 149), 0x0000FFu);
    EXPECT_EQ(BackPixel(300, 150), 0x000000u);
    EXPECT_EQ(BackPixel(20, 20), 0x000000u);
}

TEST_F(DeviceTest, RefusesBadClearsAndViewports)
{
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3DERR_INVALIDCALL);
    const D3DVIEWPORT8 bad[] = {{0, 0, 641, 480, 0, 0}, {1, 0, 640, 480, 0, 0}, {0, 400, 640, 81, 0, 0}};
    for (const D3DVIEWPORT8& vp : bad) EXPECT_EQ(device->SetViewport(&vp), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 now{};
    device->GetViewport(&now);
    EXPECT_EQ(now.Width, 640u);
    EXPECT_EQ(now.Height, 480u);
}

// Scenes nest, as render-to-surface inside the frame's scene needs; an extra EndScene fails.
TEST_F(DeviceTest, ScenesNest)
{
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
}

// The switchboard loses the device once: DEVICELOST, then DEVICENOTRESET until it is made again.
TEST_F(DeviceTest, IsLostOnlyWhenTheSwitchboardSays)
{
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    host::test::SetFaultOnce("DeviceLost", 0);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(Create(640, 480, D3DFMT_X8R8G8B8), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// A 16-bit back buffer stores R5G6B5 words; the clear colour is truncated to them.
TEST_F(DeviceTest, SixteenBitBackBufferHoldsR5G6B5)
{
    ASSERT_EQ(Create(640, 480, D3DFMT_R5G6B5), D3D_OK);
    ClearBack(0xFF8743C6);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(lr.Pitch, 640 * 2);
    WORD first = 0, last = 0;
    std::memcpy(&first, lr.pBits, 2);
    std::memcpy(&last, static_cast<BYTE*>(lr.pBits) + 479 * lr.Pitch + 639 * 2, 2);
    back->UnlockRect();
    back->Release();
    const WORD expected = WORD((0x87 >> 3) << 11 | (0x43 >> 2) << 5 | (0xC6 >> 3));
    EXPECT_EQ(first, expected);
    EXPECT_EQ(last, expected);

    host::test::CaptureFrames(true);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    host::test::Frame frame;
    ASSERT_TRUE(host::test::TakePresentedFrame(frame));
    // 5 and 6 bits widened back to 8 by repeating their high bits.
    EXPECT_EQ(frame.At(0, 0), 0xFF8441C6u);
}

// Present keeps the back buffer's aspect in the window: the picture centred, black bars.
TEST_F(DeviceTest, PresentScalesIntoTheWindowWithBars)
{
    int ww = 0, wh = 0;
    host::GLDrawableSize(ww, wh);
    ASSERT_GT(ww, 0);
    struct Case { UINT w, h; };
    int bars = 0;
    for (const Case& mode : {Case{1280, 1024}, Case{640, 480}}) {
        ASSERT_EQ(Create(mode.w, mode.h, D3DFMT_X8R8G8B8), D3D_OK);
        ClearBack(0xFF336699);
        const D3DRECT corner{0, 0, 8, 8};
        device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 0.0f, 0);
        host::test::CaptureFrames(true);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        host::test::Frame back, window;
        ASSERT_TRUE(host::test::TakePresentedFrame(back, &window));
        EXPECT_EQ(back.width, int(mode.w));
        EXPECT_EQ(window.width, ww);
        EXPECT_EQ(window.height, wh);
        int dw = ww, dh = int(long(ww) * mode.h / mode.w);
        if (dh > wh) {
            dh = wh;
            dw = int(long(wh) * mode.w / mode.h);
        }
        const int dx = (ww - dw) / 2, dy = (wh - dh) / 2;
        const std::string m = std::to_string(mode.w) + "x" + std::to_string(mode.h);
        EXPECT_EQ(window.At(ww / 2, wh / 2), 0xFF336699u) << m;
        EXPECT_EQ(window.At(dx + 1, dy + 1), 0xFFFF0000u) << m << ": the top-left corner stays at the top left";
        EXPECT_EQ(window.At(dx + dw - 2, dy + dh - 2), 0xFF336699u) << m;
        if (dx > 0) {
            EXPECT_EQ(window.At(dx - 1, wh / 2), 0xFF000000u) << m << ": left bar";
            EXPECT_EQ(window.At(dx + dw, wh / 2), 0xFF000000u) << m << ": right bar";
        }
        if (dy > 0) {
            EXPECT_EQ(window.At(ww / 2, dy - 1), 0xFF000000u) << m << ": top bar";
        }
        bars += dx > 0 || dy > 0;
    }
    EXPECT_GT(bars, 0) << "one of the modes must differ from the window's aspect " << ww << "x" << wh;
}

// Every Present shows the frame just drawn, never the one before it: each frame clears
// to its own colour and marks a square, and both the back buffer and the window image
// taken at its Present hold that frame's picture.
TEST_F(DeviceTest, EachPresentShowsTheFrameJustDrawn)
{
    ASSERT_EQ(Create(1024, 768, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE), D3D_OK);
    const DWORD colours[] = {0xFF203040, 0xFF40C060, 0xFFA03020, 0xFF2860B0};
    host::test::CaptureFrames(true);
    for (int i = 0; i < 40; ++i) {
        const DWORD colour = colours[i % 4], mark = colours[(i + 1) % 4];
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ClearBack(colour);
        const D3DRECT square{300 + 4 * i, 300, 340 + 4 * i, 340};
        ASSERT_EQ(device->Clear(1, &square, D3DCLEAR_TARGET, mark, 0.0f, 0), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        host::test::Frame back, window;
        ASSERT_TRUE(host::test::TakePresentedFrame(back, &window)) << "frame " << i;
        EXPECT_EQ(back.At(10, 10), colour | 0xFF000000u) << "frame " << i;
        EXPECT_EQ(back.At(310 + 4 * i, 310), mark | 0xFF000000u) << "frame " << i;
        EXPECT_EQ(window.At(window.width / 2, window.height / 2),
                  colour | 0xFF000000u) << "frame " << i;
    }
    host::test::CaptureFrames(false);
}

// Interval ONE waits out the refresh period when the swap does not; IMMEDIATE does not wait.
TEST_F(DeviceTest, PresentPacesToTheRefreshPeriod)
{
    const std::int64_t period = host::RefreshPeriodNanoseconds();
    host::test::UseManualClock(true);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::int64_t before = host::ClockNanoseconds();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(host::ClockNanoseconds() - before, period);
    host::test::AdvanceClock(1.0);   // a slow frame is not made up for later
    before = host::ClockNanoseconds();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(host::ClockNanoseconds(), before);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(host::ClockNanoseconds() - before, period);

    ASSERT_EQ(Create(640, 480, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE), D3D_OK);
    before = host::ClockNanoseconds();
    for (int i = 0; i < 3; ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(host::ClockNanoseconds(), before);
}

TEST_F(DeviceTest, ReportsTheLargestTextureWidth)
{
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_EQ(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(1, 1)));
    host::test::SetFault("GetDeviceCaps.MaxTextureWidth", 256);
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
}

}  // namespace
