#include "../../support/test_window.h"
#include "platform/dinput8/dinput.h"
#include "platform/dinput8/dinput_objects.h"
#include "platform/host/host.h"
#include "platform/host/test_controls.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>
#include <cstring>

namespace {

HWND Window() { return TestWindow(); }

void TakeEvents()
{
    host::Event e;
    while (host::PollEvent(e)) {
    }
}

class MouseTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::test::ClearInput();
        ASSERT_NE(Window(), nullptr);
        ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&di_), nullptr),
                  DI_OK);
        ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &mouse_, nullptr), DI_OK);
        ASSERT_EQ(mouse_->SetDataFormat(&c_dfDIMouse2), DI_OK);
        ASSERT_EQ(mouse_->SetCooperativeLevel(Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
    }
    void TearDown() override
    {
        if (mouse_) mouse_->Release();
        if (di_) di_->Release();
        host::test::ClearFaults();
        host::test::ClearInput();
        EXPECT_EQ(dinput::LiveMouseDevices(), 0);
    }
    HRESULT Read(DIMOUSESTATE2& state)
    {
        std::memset(&state, 0x5A, sizeof state);
        return mouse_->GetDeviceState(sizeof state, &state);
    }
    IDirectInput8A* di_ = nullptr;
    IDirectInputDevice8A* mouse_ = nullptr;
};

// Each read gives the motion since the one before and the buttons as they are.
TEST_F(MouseTest, ReadsRelativeMotionAndButtons)
{
    host::test::PushMouseMotion(40, 40);  // before the acquisition: nobody's
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    EXPECT_EQ(mouse_->Acquire(), DI_NOEFFECT);
    host::test::PushMouseMotion(5, -3);
    host::test::PushMouseMotion(2, 1);
    host::test::PushMouseButton(1, true);
    DIMOUSESTATE2 s;
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.lX, 7);
    EXPECT_EQ(s.lY, -2);
    EXPECT_EQ(s.lZ, 0);
    const BYTE expected[8] = {0, 0x80, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.rgbButtons, expected, 8), 0);
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.lY, 0);
    EXPECT_EQ(s.rgbButtons[1], 0x80) << "still held";
    EXPECT_EQ(mouse_->GetDeviceState(16, &s), DIERR_INVALIDPARAM);
}

// A queued button change waits for the events to be taken, as the system's button events
// do; the events taken before it (a key) come out, the button itself makes none.
TEST_F(MouseTest, AQueuedButtonChangesWhenTheEventsAreTaken)
{
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    host::test::PushMouseButton(0, true);
    host::test::PushKey(0x41, true);
    host::test::QueueMouseButton(0, false);
    DIMOUSESTATE2 s;
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.rgbButtons[0], 0x80) << "held until the events are taken";
    host::Event e;
    ASSERT_TRUE(host::PollEvent(e));
    EXPECT_EQ(e.kind, host::Event::KeyDown);
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.rgbButtons[0], 0x80) << "the release comes after the key";
    TakeEvents();
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.rgbButtons[0], 0);
}

// Without the foreground the mouse is lost; Acquire fails (never with DIERR_INPUTLOST)
// until the window has the focus again.
TEST_F(MouseTest, FollowsTheFocusOfTheWindow)
{
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    host::test::PushFocus(false);
    TakeEvents();
    DIMOUSESTATE2 s;
    EXPECT_EQ(Read(s), DIERR_INPUTLOST);
    EXPECT_EQ(s.lX, 0x5A5A5A5A) << "nothing written on failure";
    EXPECT_EQ(Read(s), DIERR_NOTACQUIRED);
    EXPECT_EQ(mouse_->Acquire(), DIERR_OTHERAPPHASPRIO);
    host::test::PushMouseMotion(9, 9);
    host::test::PushFocus(true);
    TakeEvents();
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    host::test::PushMouseMotion(1, 2);
    ASSERT_EQ(Read(s), DI_OK);
    EXPECT_EQ(s.lX, 1) << "motion while lost is dropped";
    EXPECT_EQ(s.lY, 2);
    EXPECT_EQ(mouse_->Unacquire(), DI_OK);
    EXPECT_EQ(Read(s), DIERR_NOTACQUIRED);
}

// Cooperative levels and data formats the mouse takes and refuses.
TEST_F(MouseTest, CooperativeLevelsAndFormats)
{
    struct Case { const char* what; HWND window; DWORD flags; HRESULT expected; };
    const Case cases[] = {
        {"exclusive foreground", Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
        {"non-exclusive background", Window(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
        {"exclusive background", Window(), DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {"both exclusive and not", Window(), DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {"neither foreground nor background", Window(), DISCL_EXCLUSIVE, DIERR_INVALIDPARAM},
        {"no window", nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
    };
    for (const Case& c : cases) EXPECT_EQ(mouse_->SetCooperativeLevel(c.window, c.flags), c.expected) << c.what;
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    EXPECT_EQ(mouse_->SetCooperativeLevel(Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DIERR_ACQUIRED);
    EXPECT_EQ(mouse_->SetDataFormat(&c_dfDIMouse2), DIERR_ACQUIRED);
    mouse_->Unacquire();
    DIDATAFORMAT small = c_dfDIMouse2;
    small.dwDataSize = 16;
    EXPECT_EQ(mouse_->SetDataFormat(&small), DIERR_INVALIDPARAM);

    IDirectInput8A* other = nullptr;
    EXPECT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), 0x0700, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&other), nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    IDirectInputDevice8A* keyboard = nullptr;
    const GUID notMouse = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(di_->CreateDevice(notMouse, &keyboard, nullptr), DIERR_DEVICENOTREG);
}

// One exclusive mouse at a time: a second cannot be acquired while the first holds it.
TEST_F(MouseTest, OneExclusiveAcquisitionAtATime)
{
    IDirectInputDevice8A* second = nullptr;
    ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &second, nullptr), DI_OK);
    second->SetDataFormat(&c_dfDIMouse2);
    second->SetCooperativeLevel(Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
    mouse_->Release();
    mouse_ = nullptr;
    EXPECT_EQ(second->Acquire(), DI_OK) << "released with the first device";
    second->Release();
}

}  // namespace
