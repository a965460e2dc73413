// "About..." shows who made the program and where to find the maker.
#include <gtest/gtest.h>

#include "fake_form1.h"
#include "window/about_addresses.h"

TEST(AboutButton, ShowsTheFiveLinesInOneNote) {
  Form1Fixture f;
  f.form1.AboutButtonClick();
  ASSERT_EQ(f.window.notes.size(), 1u);
  EXPECT_EQ(f.window.notes[0], std::string("The following executable patch was created by\r\n"
                                           "Marrowind Pakwright program version 1.0.2\r\n"
                                           "\r\n"
                                           "Website: ") +
                                   kMakerWebsite + "\r\nForum: " + kMakerForum);
}
