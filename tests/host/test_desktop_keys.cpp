// The keyboard's translation: every key name a script may use becomes the SDL key a person would
// press, and that key becomes the same game key again; R (Rebet) included.
#include <gtest/gtest.h>

#include "KeyInput.h"
#include "Keys.h"

TEST(DesktopKeys, EveryScriptKeyRoundTripsThroughSdl) {
  for (const char* name : {"space", "escape", "enter", "delete", "1", "5", "9", "r"}) {
    SCOPED_TRACE(name);
    const std::optional<engine::Key> key = host::gameKey(name);
    ASSERT_TRUE(key.has_value());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    ASSERT_TRUE(sdlhost::sdlKeyFor(name, e.key.keysym));
    const sdlhost::KeyPress press = sdlhost::readKey(e);
    EXPECT_EQ(press.kind, sdlhost::KeyPress::Game);
    EXPECT_EQ(press.key, *key);
    EXPECT_STREQ(host::keyName(*key), name);
    e.key.repeat = 1;
    EXPECT_EQ(sdlhost::readKey(e).kind, sdlhost::KeyPress::None) << "a held key counts once";
  }
}
