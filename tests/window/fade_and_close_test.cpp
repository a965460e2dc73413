// The window fades in 5 units a tick, refuses to close while its opacity
// is above 10, fades out on the first close request and closes when the
// fade-out's own request arrives.
#include <gtest/gtest.h>

#include "fake_form1.h"

TEST(FadeIn, RunsFromZeroToFullInFiftyOneTicksThenStops) {
  Form1Fixture f;
  f.form1.Form1Start();
  f.window.opacityTrace.clear();
  for (int tick = 0; tick < 51; ++tick) f.form1.FadeInTimerTick();
  ASSERT_EQ(f.window.opacityTrace.size(), 51u);
  EXPECT_EQ(f.window.opacityTrace.front(), 5);
  EXPECT_EQ(f.window.opacityTrace.back(), 255);
  EXPECT_TRUE(f.window.fadeInRunning);
  f.form1.FadeInTimerTick();
  EXPECT_FALSE(f.window.fadeInRunning);
  EXPECT_EQ(f.window.opacity, 255);
}

TEST(FadeOut, RunsDownToTenThenPostsACloseRequestEveryTick) {
  Form1Fixture f;
  f.window.opacity = 255;
  for (int tick = 0; tick < 49; ++tick) f.form1.FadeOutTimerTick();
  EXPECT_EQ(f.window.opacity, 10);
  EXPECT_EQ(f.window.closeRequestsPosted, 0);
  f.form1.FadeOutTimerTick();
  f.form1.FadeOutTimerTick();
  EXPECT_EQ(f.window.opacity, 10);
  // Not stopped: a lost request is asked for again.
  EXPECT_EQ(f.window.closeRequestsPosted, 2);
}

TEST(Form1Close, RefusedWhileOpacityAboveTen) {
  const struct {
    int opacity;
    bool accepted;
  } cases[] = {{255, false}, {100, false}, {15, false}, {11, false}, {10, true}, {5, true}, {0, true}};
  for (const auto& c : cases) {
    Form1Fixture f;
    f.window.opacity = static_cast<std::uint8_t>(c.opacity);
    EXPECT_EQ(f.RequestClose(), c.accepted) << c.opacity;
    // Either way the fade-out runs and SelfCopy goes.
    EXPECT_TRUE(f.window.fadeOutRunning) << c.opacity;
    EXPECT_EQ(f.files.NamesIn("remove"), std::vector<std::string>{"C:\\Tools\\fix.exe_backup"}) << c.opacity;
  }
}

TEST(Form1Close, AtFullOpacityClosesOnTheFiftiethFadeOutTick) {
  Form1Fixture f;
  f.files.files["C:\\Tools\\fix.exe_backup"] = Bytes(1);
  f.window.opacity = 255;
  EXPECT_FALSE(f.RequestClose());
  EXPECT_FALSE(f.files.FileExists("C:\\Tools\\fix.exe_backup"));
  EXPECT_EQ(f.RunUntilClosed(100), 50);
  EXPECT_EQ(f.window.opacity, 10);
}

TEST(Form1Close, SecondRequestDuringFadeOutOnlyDeletesAgain) {
  Form1Fixture f;
  f.window.opacity = 255;
  f.RequestClose();
  for (int tick = 0; tick < 20; ++tick) f.Round();
  const std::uint8_t before = f.window.opacity;
  EXPECT_FALSE(f.RequestClose());
  EXPECT_EQ(f.window.opacity, before);
  EXPECT_EQ(f.files.NamesIn("remove").size(), 2u);
  // The second request does not restart or speed up the fade-out.
  EXPECT_EQ(f.RunUntilClosed(100), 30);
}

TEST(Form1Close, DuringTheFadeInTheFadeOutTakesOverAndTheWindowCloses) {
  for (int ticksBeforeClose : {3, 20, 50}) {
    Form1Fixture f;
    f.form1.Form1Start();
    for (int tick = 0; tick < ticksBeforeClose; ++tick) f.Round();
    const int reached = f.window.opacity;
    ASSERT_GT(reached, 10);
    EXPECT_FALSE(f.RequestClose());
    EXPECT_FALSE(f.window.fadeInRunning);
    // From where the fade-in stood, down to 10, then the accepted request.
    EXPECT_EQ(f.RunUntilClosed(200), (reached - 10) / 5 + 1) << ticksBeforeClose;
  }
}

TEST(Form1Close, InTheFirstTicksOfTheFadeInIsAcceptedAtOnce) {
  Form1Fixture f;
  f.form1.Form1Start();
  f.Round();
  f.Round();
  EXPECT_EQ(f.window.opacity, 10);
  EXPECT_TRUE(f.RequestClose());
}
