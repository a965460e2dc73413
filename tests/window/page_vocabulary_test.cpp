// The names the program and the page share: the page wires every push
// button's click to the event that names it, so a button without one would
// do nothing in the page, and a name used twice would reach the wrong
// handler.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/web/page_vocabulary.h"

TEST(PageVocabulary, EveryPushButtonRaisesExactlyOneEvent) {
  for (const Form1Control& control : kForm1Controls) {
    if (control.kind != ControlKind::PushButton) continue;
    int events = 0;
    for (const PageEventRow& row : kPageEvents) events += row.button == control.id ? 1 : 0;
    EXPECT_EQ(events, 1) << control.name;
  }
}

TEST(PageVocabulary, AnEventsButtonIsAPushButtonOfTheTable) {
  for (const PageEventRow& row : kPageEvents) {
    if (row.button == 0) continue;
    bool found = false;
    for (const Form1Control& control : kForm1Controls) {
      found = found || (control.id == row.button && control.kind == ControlKind::PushButton);
    }
    EXPECT_TRUE(found) << row.name;
  }
}

TEST(PageVocabulary, NamesAreEachUsedOnce) {
  std::set<std::string> events;
  for (const PageEventRow& row : kPageEvents) EXPECT_TRUE(events.insert(row.name).second) << row.name;
  std::set<std::string> operations;
  for (const WindowOperationRow& row : kWindowOperations) {
    EXPECT_TRUE(operations.insert(row.name).second) << row.name;
  }
}
