// The table of Form1's controls, from which the window, the page and the
// tests take every place: a slip in one row would move a control in all of
// them at once, so the table is checked for what must hold of any layout.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/form1_controls.h"

namespace {

bool Overlap(const ControlPlace& a, const ControlPlace& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

}  // namespace

TEST(Form1Controls, EachLiesWhollyOnMainPanel) {
  for (const Form1Control& control : kForm1Controls) {
    const ControlPlace& place = control.place;
    EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.width > 0 && place.height > 0 &&
                place.left + place.width <= kMainPanelPlace.width && place.top + place.height <= kMainPanelPlace.height)
        << control.name;
  }
}

TEST(Form1Controls, NoTwoOverlap) {
  for (const Form1Control& a : kForm1Controls) {
    for (const Form1Control& b : kForm1Controls) {
      if (&a != &b) {
        EXPECT_FALSE(Overlap(a.place, b.place)) << a.name << " and " << b.name;
      }
    }
  }
}

// The window finds its controls by id and the page its elements by id.
TEST(Form1Controls, IdsAndPageIdsAreEachUsedOnce) {
  std::set<int> ids;
  std::set<std::string> pageIds;
  for (const Form1Control& control : kForm1Controls) {
    EXPECT_TRUE(ids.insert(control.id).second) << control.name;
    EXPECT_TRUE(pageIds.insert(control.page.id).second) << control.name;
  }
}
