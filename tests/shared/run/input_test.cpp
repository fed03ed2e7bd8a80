// The event pump: key table, modifier, character and scan-code words, the mouse record,
// the quit flag, and pointer clamping and moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "keymap.h"
#include "sdl_fixture.h"

namespace {

using Input = zortest::Window;

// fill_sdl2key must run before the table is read. Several symbols share a code: both Controls give
// 29, keypad Enter gives Return's 28, and keypad divide gives the slash's 53. Keypad 5, keypad
// period and '=' have no entry and give 0, while '+' gives 13.
TEST(KeyMap, ScanCodesOfKeySymbols) {
    fill_sdl2key();
    struct Case {
        SDLKey sym;
        int code;
    } cases[] = {
        {SDLK_ESCAPE, 1},     {SDLK_1, 2},         {SDLK_9, 10},      {SDLK_0, 11},
        {SDLK_q, 16},         {SDLK_p, 25},        {SDLK_RETURN, 28}, {SDLK_KP_ENTER, 28},
        {SDLK_RCTRL, 29},     {SDLK_LCTRL, 29},    {SDLK_a, 30},      {SDLK_l, 38},
        {SDLK_z, 44},         {SDLK_x, 45},        {SDLK_m, 50},      {SDLK_SLASH, 53},
        {SDLK_KP_DIVIDE, 53}, {SDLK_PRINT, 55},    {SDLK_RALT, 56},   {SDLK_SPACE, 57},
        {SDLK_F1, 59},        {SDLK_F10, 68},      {SDLK_UP, 72},     {SDLK_LEFT, 75},
        {SDLK_RIGHT, 77},     {SDLK_DELETE, 83},   {SDLK_F11, 87},    {SDLK_F12, 88},
        {SDLK_KP5, 0},        {SDLK_KP_PERIOD, 0}, {SDLK_EQUALS, 0},  {SDLK_PLUS, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl2key[c.sym], c.code) << "symbol " << c.sym;
}

// Names match without regard to case ("Enter", "ESC", "F10"), and a letter's character is always
// lower case, so "Q" gives 'q'. Any unknown name, including the empty one and "f13", gives scan 0
// and character 0.
TEST(KeyMap, KeysByName) {
    struct Case {
        const char* name;
        int scan, ascii;
    } cases[] = {
        {"space", 57, ' '}, {"Enter", 28, 13}, {"ESC", 1, 27}, {"control", 29, 0}, {"up", 72, 0},
        {"left", 75, 0},    {"a", 30, 'a'},    {"Q", 16, 'q'}, {"m", 50, 'm'},     {"1", 2, '1'},
        {"0", 11, '0'},     {"f1", 59, 0},     {"F10", 68, 0}, {"f11", 87, 0},     {"f12", 88, 0},
        {"f13", 0, 0},      {"f", 33, 'f'},    {"", 0, 0},     {"spacebar", 0, 0}, {"!", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_by_name(c.name).scan, c.scan);
        EXPECT_EQ(key_by_name(c.name).ascii, c.ascii);
        // The scan code gives the same key back (the character a pad key press shows).
        if (c.scan) { EXPECT_EQ(key_by_scan(c.scan).ascii, c.ascii); }
    }
}

// In each case every event is queued first, and one call to tecla then drains them all. The key
// field indexes kbdFLAGS: 1 while the key is held, 0 after its release.
TEST_F(Input, KeyEvents) {
    struct Event {
        Uint8 type;
        SDLKey sym;
        int mod;
        Uint16 unicode;
        Uint8 hw;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int key, flag, scan, ascii, shift, quit;
    } cases[] = {
        {"A pressed", {{SDL_KEYDOWN, SDLK_a, 0, 'a', 38}}, 30, 1, 30, 97, 0, 0},
        {"A released keeps scan_code and ascii",
         {{SDL_KEYDOWN, SDLK_a, 0, 'a', 38}, {SDL_KEYUP, SDLK_a, 0, 0, 38}},
         30,
         0,
         30,
         97,
         0,
         0},
        {"Up has no character", {{SDL_KEYDOWN, SDLK_UP, 0, 0, 111}}, 72, 1, 72, 0, 0, 0},
        {"a character above 127 leaves the hardware code",
         {{SDL_KEYDOWN, SDLK_WORLD_73, 0, 0xE9, 0x1A}},
         0,
         1,
         0,
         0x1A,
         0,
         0},
        {"left Shift and A",
         {{SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT, 0, 50},
          {SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, 'A', 38}},
         30,
         1,
         30,
         65,
         2,
         0},
        {"right Control is Control",
         {{SDL_KEYDOWN, SDLK_RCTRL, KMOD_RCTRL, 0, 105}},
         29,
         1,
         29,
         0,
         4,
         0},
        {"Insert lasts until a release",
         {{SDL_KEYDOWN, SDLK_INSERT, 0, 0, 118}, {SDL_KEYDOWN, SDLK_b, 0, 'b', 56}},
         48,
         1,
         48,
         'b',
         128,
         0},
        {"a release rebuilds from the mask",
         {{SDL_KEYDOWN, SDLK_INSERT, 0, 0, 118}, {SDL_KEYUP, SDLK_b, KMOD_NUM | KMOD_CAPS, 0, 56}},
         48,
         0,
         82,
         0,
         96,
         0},
        {"Alt+X quits",
         {{SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0, 64}, {SDL_KEYDOWN, SDLK_x, KMOD_LALT, 'x', 53}},
         45,
         1,
         45,
         'x',
         8,
         1},
        {"X alone does not quit", {{SDL_KEYDOWN, SDLK_x, 0, 'x', 53}}, 45, 1, 45, 'x', 0, 0},
    };
    // The key table, the three input words and alt_x are cleared before each case, so no case sees
    // another's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        mem[shift_status] = mem[ascii] = mem[scan_code] = 0;
        alt_x = 0;
        for (const Event& e : c.events)
            push_key(e.type, e.sym, e.mod, e.unicode, e.hw);
        tecla();
        EXPECT_EQ(kbdFLAGS[c.key], c.flag);
        EXPECT_EQ(mem[scan_code], c.scan);
        EXPECT_EQ(mem[ascii], c.ascii);
        // The shift word bits seen here are left Shift 2, Control 4, Alt 8, and Insert 128. A
        // release rebuilds the word from the event's mask, so Num Lock plus Caps Lock gives 32 +
        // 64 = 96 and Insert's 128 is dropped. The release of b also leaves scan_code at Insert's
        // 82.
        EXPECT_EQ(mem[shift_status], c.shift);
        EXPECT_EQ(alt_x, c.quit);
    }
}

// A game may write its input words between pumps; each pump goes on from what it finds.
TEST_F(Input, ThePumpStartsFromTheGamesWords) {
    // Alt+X is detected from the shift word the game left, with no Alt event needed. A release
    // overwrites the shift word with the event's mask (0 here), but it keeps the game's character
    // 9. A mouse button changes none of the three words.
    struct Case {
        const char* name;
        int shift, ascii, mouse_x;  // as the game wrote them
        void (*events)();
        int want_shift, want_ascii, want_mouse_x, quit;
    } cases[] = {
        {"the game's Alt and a pressed X quit", st_alt, 0, 5,
         [] { push_key(SDL_KEYDOWN, SDLK_x, 0, 'x', 53); }, st_alt, 'x', 5, 1},
        {"a release rebuilds the shift word without the game's bits", st_insert | st_ctrl, 9, 5,
         [] { push_key(SDL_KEYUP, SDLK_b, 0, 0, 56); }, 0, 9, 5, 0},
        {"words no event touches keep the game's values", st_caps, 9, 77,
         [] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT); }, st_caps, 9, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
        alt_x = 0;
        mem[shift_status] = c.shift;
        mem[ascii] = c.ascii;
        mem[scan_code] = 0;
        mouse->x = c.mouse_x;
        c.events();
        tecla();
        EXPECT_EQ(mem[shift_status], c.want_shift);
        EXPECT_EQ(mem[ascii], c.want_ascii);
        EXPECT_EQ(mouse->x, c.want_mouse_x);
        EXPECT_EQ(alt_x, c.quit);
    }
}

// Closing the window sets the same alt_x flag that Alt+X sets.
TEST_F(Input, ClosingTheWindowQuits) {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
    tecla();
    EXPECT_EQ(alt_x, 1);
}

TEST_F(Input, MouseRecordAndButtons) {
    push_motion(100, 50);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    // A wheel button sets none of the three button fields.
    push_button(SDL_MOUSEBUTTONDOWN, 4);  // the wheel
    tecla();
    EXPECT_EQ(mouse->x, 100);
    EXPECT_EQ(mouse->y, 50);
    EXPECT_EQ(mouse->left, 1);
    EXPECT_EQ(mouse->right, 1);
    EXPECT_EQ(mouse->middle, 0);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    tecla();
    // Button state carries over between pumps: right stays 1 although the second pump has no event
    // for it.
    EXPECT_EQ(mouse->left, 0);
    EXPECT_EQ(mouse->middle, 1);
    EXPECT_EQ(mouse->right, 1);
}

// With the joystick off, neither the pump nor read_joy writes the record, so button1 keeps the 7
// the test put there and left stays 0.
TEST_F(Input, WithoutTheJoystickItsEventsLeaveTheRecord) {
    input_options.joystick = false;  // --no-joystick
    joy = reinterpret_cast<_joy*>(&mem[joy_addr]);
    joy->button1 = 7;
    push_joystick(SDL_JOYBUTTONDOWN, 0, 1);
    push_joystick(SDL_JOYHATMOTION, 0, SDL_HAT_LEFT);
    tecla();
    read_joy();
    EXPECT_EQ(joy->button1, 7);
    EXPECT_EQ(joy->left, 0);
    EXPECT_FALSE(joystick_present());
}

// The joystick record after pumping joystick events and a frame start's read_joy.
TEST_F(Input, JoystickEventsFillTheRecord) {
    // which selects the joystick and defaults to 0, the first one.
    struct Event {
        Uint8 type, index;
        int value;
        Uint8 which = 0;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::array<int32_t, 8> record;  // button1..button4, left, right, up, down
    } cases[] = {
        {"no event: the game's words stay", {}, {7, 7, 7, 7, 7, 7, 7, 7}},
        {"d-pad left", {{SDL_JOYHATMOTION, 0, SDL_HAT_LEFT}}, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"d-pad right and up", {{SDL_JOYHATMOTION, 0, SDL_HAT_RIGHTUP}}, {0, 0, 0, 0, 0, 1, 1, 0}},
        {"d-pad back to the centre",
         {{SDL_JOYHATMOTION, 0, SDL_HAT_DOWN}, {SDL_JOYHATMOTION, 0, SDL_HAT_CENTERED}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a second hat is not read", {{SDL_JOYHATMOTION, 1, SDL_HAT_UP}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stick inside the dead zone",
         {{SDL_JOYAXISMOTION, 0, 8000}, {SDL_JOYAXISMOTION, 1, -8000}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stick pushed left and down",
         {{SDL_JOYAXISMOTION, 0, -20000}, {SDL_JOYAXISMOTION, 1, 32767}},
         {0, 0, 0, 0, 1, 0, 0, 1}},
        {"stick right and up to the end",
         {{SDL_JOYAXISMOTION, 0, 32767}, {SDL_JOYAXISMOTION, 1, -32768}},
         {0, 0, 0, 0, 0, 1, 1, 0}},
        {"a third axis is not read", {{SDL_JOYAXISMOTION, 2, 32767}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"buttons 1 and 4",
         {{SDL_JOYBUTTONDOWN, 0, 1}, {SDL_JOYBUTTONDOWN, 3, 1}},
         {1, 0, 0, 1, 0, 0, 0, 0}},
        {"button 2 pressed and released",
         {{SDL_JOYBUTTONDOWN, 1, 1}, {SDL_JOYBUTTONUP, 1, 0}},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a fifth button is not read", {{SDL_JOYBUTTONDOWN, 4, 1}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"d-pad and stick together",
         {{SDL_JOYHATMOTION, 0, SDL_HAT_UP}, {SDL_JOYAXISMOTION, 0, 30000}},
         {0, 0, 0, 0, 0, 1, 1, 0}},
        {"a second joystick is not read",
         {{SDL_JOYBUTTONDOWN, 0, 1, 1}, {SDL_JOYHATMOTION, 0, SDL_HAT_LEFT, 1}},
         {7, 7, 7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // pad_reset clears the pad state between cases. The record words start at 7, so a case
        // whose events are all ignored shows 7s, while any case with a first-joystick event
        // rewrites all eight words, zeros included.
        pad_reset();
        for (int w = 0; w < 8; w++)
            mem[joy_addr + w] = 7;
        for (const Event& e : c.events)
            push_joystick(e.type, e.index, e.value, e.which);
        tecla();
        read_joy();
        std::array<int32_t, 8> record;
        std::copy_n(&mem[joy_addr], 8, record.begin());
        // The stick counts only beyond the dead zone: 8000 either way reads as centred, while
        // -20000 is left and -32768 is fully up.
        EXPECT_EQ(record, c.record);
    }
}

// The cases run in order without a reset in between, so "d-pad released" and "button 4 released"
// release the presses made by earlier cases. The default keys are Up and Left for the d-pad and
// stick, and Space, Enter, Escape and Control for buttons 1 to 4; Control also sets st_ctrl.
TEST_F(Input, PadKeysPressTheKeysGiven) {
    input_options.pad_keys = true;
    struct Case {
        const char* name;
        Uint8 type, index;
        int value;
        int scan, flag, ascii, shift;
    } cases[] = {
        {"d-pad up is the Up key", SDL_JOYHATMOTION, 0, SDL_HAT_UP, 72, 1, 0, 0},
        {"d-pad released", SDL_JOYHATMOTION, 0, SDL_HAT_CENTERED, 72, 0, 0, 0},
        {"stick left is the Left key", SDL_JOYAXISMOTION, 0, -30000, 75, 1, 0, 0},
        {"button 1 is Space", SDL_JOYBUTTONDOWN, 0, 1, 57, 1, ' ', 0},
        {"button 2 is Enter", SDL_JOYBUTTONDOWN, 1, 1, 28, 1, 13, 0},
        {"button 3 is Escape", SDL_JOYBUTTONDOWN, 2, 1, 1, 1, 27, 0},
        {"button 4 is Control", SDL_JOYBUTTONDOWN, 3, 1, 29, 1, 0, st_ctrl},
        {"button 4 released", SDL_JOYBUTTONUP, 3, 0, 29, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem[ascii] = mem[scan_code] = 0;  // as at a frame start
        push_joystick(c.type, c.index, c.value);
        tecla();
        EXPECT_EQ(int(kbdFLAGS[c.scan]), c.flag);
        EXPECT_EQ(mem[shift_status] & st_ctrl, c.shift);
        // scan_code and ascii are checked only for presses.
        if (c.flag) {
            EXPECT_EQ(mem[scan_code], c.scan);
            EXPECT_EQ(mem[ascii], c.ascii);
        }
    }
    // A key the player chose: button 1 as A.
    input_options.pad_keys_scan[pad_button1] = 30;
    // Button 1 is released first because it is still down from the Space case; the new press then
    // uses the remapped key, and its character 'a' comes from scan code 30.
    push_joystick(SDL_JOYBUTTONUP, 0, 0);
    push_joystick(SDL_JOYBUTTONDOWN, 0, 1);
    tecla();
    EXPECT_EQ(int(kbdFLAGS[30]), 1);
    EXPECT_EQ(mem[ascii], 'a');
    // Without pad keys the pad presses nothing.
    input_options.pad_keys = false;
    // The key table is cleared so that a 0 at Enter's 28 shows the pad pressed nothing, not that
    // an earlier press was released.
    std::memset(kbdFLAGS, 0, sizeof kbdFLAGS);
    push_joystick(SDL_JOYBUTTONDOWN, 1, 1);
    tecla();
    EXPECT_EQ(int(kbdFLAGS[28]), 0);
}

TEST_F(Input, PointerOutsideTheScreenIsClampedAndWarped) {
    // readmouse clamps the position to 0..319 by 0..199, stores it both in the mouse record and in
    // _mouse_x and _mouse_y, and warps the system pointer there.
    svmode();  // warping needs a window
    struct Case {
        const char* name;
        int x, y, want_x, want_y;
    } cases[] = {
        {"past the right and bottom", 500, 300, 319, 199},
        {"inside", 12, 34, 12, 34},
        {"on the last pixel", 319, 199, 319, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        push_motion(c.x, c.y);
        readmouse();
        EXPECT_EQ(mouse->x, c.want_x);
        EXPECT_EQ(mouse->y, c.want_y);
        EXPECT_EQ(_mouse_x, c.want_x);
        EXPECT_EQ(_mouse_y, c.want_y);
        // The system pointer went there too: its motion event brings the same place back.
        mouse->x = mouse->y = -1;
        tecla();
        if (c.x != c.want_x) {
            EXPECT_EQ(mouse->x, c.want_x);
            EXPECT_EQ(mouse->y, c.want_y);
        }
    }
}

TEST_F(Input, TheGamesPointerPastTheEdgeIsWarpedToTheEdge) {
    struct Case {
        const char* name;
        int scale, x, y, want_x, want_y;
    } cases[] = {
        {"left of the screen", 1, -100, 50, 0, 50},
        {"below the screen", 1, 30, 483, 30, 199},
        {"past 16 bits", 1, 65546, 20, 319, 20},
        {"far out both ways", 1, 2147483647, -2147483647 - 1, 319, 0},
        {"scaled, right of the screen", 3, 400, 10, 319, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // svmode runs again after each scale change so the window matches the scale.
        options.scale = c.scale;
        svmode();
        // Out-of-range positions clamp to the edge instead of wrapping: 65546 gives 319, not 65546
        // - 65536 = 10. At scale 3, x 400 also stops at 319.
        set_mouse(c.x, c.y);
        mouse->x = mouse->y = -1;
        tecla();  // the warp's own motion event
        EXPECT_EQ(mouse->x, c.want_x);
        EXPECT_EQ(mouse->y, c.want_y);
    }
}

TEST_F(Input, ScaledWindowReportsScreenPixels) {
    options.scale = 3;
    svmode();
    // At scale 3 the window is 960 pixels wide.
    ASSERT_EQ(vga->w, 960);
    push_motion(35, 61);
    tecla();
    // Window pixels are divided by the scale: 35 / 3 = 11 and 61 / 3 = 20, rounded down.
    EXPECT_EQ(mouse->x, 11);
    EXPECT_EQ(mouse->y, 20);
    // set_mouse takes screen pixels, so after the warp's motion event is pumped the record reads
    // back exactly 10, 20.
    set_mouse(10, 20);  // the game moved the pointer
    tecla();
    EXPECT_EQ(mouse->x, 10);
    EXPECT_EQ(mouse->y, 20);
}

}  // namespace
