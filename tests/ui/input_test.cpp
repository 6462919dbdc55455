// The input layer's caches and waits.
#include "ui_fixture.h"

namespace {

class InputTest : public UiTest {};

TEST_F(InputTest, CursorFlagsFollowTheLastCall) {
    struct {
        const char* name;
        void (*calls)();
        int shown, hidden;
    } cases[] = {
        {"hide twice", [] { hide_cursor(); hide_cursor(); }, 0, 1},
        {"hide twice then show", [] { hide_cursor(); hide_cursor(); show_cursor(); }, 1, 0},
        {"show twice then hide", [] { show_cursor(); show_cursor(); hide_cursor(); }, 0, 1},
        {"set position hides", [] { show_cursor(); set_mouse_position(5, 5); }, 0, 1},
    };
    for (bool no_mouse : {false, true}) {
        for (const auto& c : cases) {
            start(no_mouse);
            c.calls();
            // Without a mouse the flags keep their start values.
            EXPECT_EQ(mouse.cursor_shown, no_mouse ? 0 : c.shown) << c.name << no_mouse;
        }
    }
}

TEST_F(InputTest, SetPositionMovesThePointer) {
    set_mouse_position(5, 7);
    read_mouse();
    EXPECT_EQ(mouse.mouse_x, 5);
    EXPECT_EQ(mouse.mouse_y, 7);
}

// Where the pointer lands after a move to (600, 400) shows which limits the
// driver holds.
TEST_F(InputTest, LimitCacheCallsTheDriverOnlyOnAChange) {
    auto pointer_after_far_move = [this] {
        script("move 600 400\n");
        read_mouse();
        return std::pair<int, int>(mouse.mouse_x, mouse.mouse_y);
    };
    show_cursor();
    set_mouse_limits(10, 20, 100, 200);
    EXPECT_EQ(mouse.cursor_shown, 0);  // a change hides the cursor
    EXPECT_EQ(pointer_after_far_move(), std::make_pair(100, 200));

    show_cursor();
    set_mouse_limits(10, 20, 100, 200);
    EXPECT_EQ(mouse.cursor_shown, 1);  // the same rectangle: no call, cursor as it was

    // A cache that claims a rectangle the driver does not hold proves that no
    // call is made for it.
    limit_mouse_to_screen();
    mouse.mouse_limit_cache[2] = 50;
    mouse.mouse_limit_cache[3] = 60;
    set_mouse_limits(0, 0, 50, 60);
    EXPECT_EQ(pointer_after_far_move(), std::make_pair(600, 400));

    // A reversed vertical pair is swapped.
    set_mouse_limits(0, 300, 639, 45);
    EXPECT_EQ(pointer_after_far_move(), std::make_pair(600, 300));
}

TEST_F(InputTest, LimitCacheUpdatesWithoutAMouse) {
    start(true);
    set_mouse_limits(1, 2, 3, 4);
    EXPECT_EQ(std::vector<int>(mouse.mouse_limit_cache, mouse.mouse_limit_cache + 4),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(mouse.cursor_shown, 0);
}

TEST_F(InputTest, PollKeyNeverWaits) {
    EXPECT_EQ(poll_key(), 0);
    script("key Home\nkey K\n");
    EXPECT_EQ(poll_key(), KEY_HOME);
    EXPECT_EQ(poll_key(), 0x254B);
}

TEST_F(InputTest, WaitRightReleaseReturnsUnlessOnlyTheRightIsHeld) {
    const uint64_t polls = platform::poll_count();
    mouse.mouse_buttons = 3;
    wait_right_release();
    EXPECT_EQ(platform::poll_count(), polls);

    script("press right\nmove 1 1\nrelease right\n");
    read_mouse();
    ASSERT_EQ(mouse.mouse_buttons, 2);
    wait_right_release();
    EXPECT_EQ(mouse.mouse_buttons, 0);
}

TEST_F(InputTest, WaitKeyOrButtonIgnoresKeysTypedBefore) {
    script("key a\nkey b\nkey c\n");
    // Polling only the mouse lets the first key arrive typed ahead.
    for (int i = 0; i < 80; ++i) read_mouse();
    wait_key_or_button();
    EXPECT_EQ(poll_key() & 0xFF, 'c');  // 'a' was flushed, 'b' ended the wait
}

TEST_F(InputTest, WaitKeyOrButtonEndsAfterTheRelease) {
    script("press left\nmove 3 3\nmove 4 4\nrelease left\nkey x\n");
    wait_key_or_button();
    EXPECT_EQ(mouse.mouse_buttons, 0);
    read_mouse();
    EXPECT_EQ(poll_key() & 0xFF, 'x');  // the key after the release is still to come
}

TEST_F(InputTest, WaitKeyOrButtonWithoutAMouseNeedsAKey) {
    start(true);
    script("key x\n");
    wait_key_or_button();
    EXPECT_EQ(poll_key(), 0);
}

}  // namespace
