// The marks "Patch!" keeps of the bytes its records have written, growing
// with the stretch they reach.

#include "patch/byte_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Marks of every length, at and across the edges of a word (64 bytes),
// with the marks grown now and then as records reaching further would grow
// them: the searches agree at every step with a plain flag per byte.
TEST(ByteMarks, SearchesFindWhatWasMarkedAsTheMarksGrow) {
  const struct {
    const char* name;
    std::size_t size;
    std::size_t longest;
  } cases[] = {
      {"short marks in a few words", 300, 10},
      {"marks across many words", 3 * 4096 + 17, 700},
      {"long marks over 200 KB", 200000, 30000},
  };
  for (const auto& c : cases) {
    std::mt19937 random(static_cast<unsigned>(c.size));
    ByteMarks marks(c.size);
    std::vector<bool> flags;
    for (int i = 0; i < 2000; ++i) {
      // Grown by a step that need not end on a word's edge.
      if (i % 100 == 0) {
        const std::size_t grown = std::min(c.size, flags.size() + 1 + random() % (c.size / 10 + 1));
        marks.Grow(grown);
        flags.resize(grown);
        ASSERT_EQ(marks.Size(), grown) << c.name;
      }
      const std::size_t size = flags.size();
      const std::size_t from = random() % size;
      const std::size_t to = std::min(size, from + random() % (c.longest + 1));
      marks.Mark(from, to);
      for (std::size_t at = from; at < to; ++at) flags[at] = true;

      const std::size_t probe = random() % size;
      std::size_t nextUnmarked = probe;
      while (nextUnmarked < size && flags[nextUnmarked]) ++nextUnmarked;
      std::size_t nextMarked = probe;
      while (nextMarked < size && !flags[nextMarked]) ++nextMarked;
      ASSERT_EQ(marks.NextUnmarked(probe, size), nextUnmarked) << c.name << ", mark " << i;
      ASSERT_EQ(marks.NextMarked(probe, size), nextMarked) << c.name << ", mark " << i;
    }
  }
}

// The searches stop at the end they are given, marked or not beyond it.
TEST(ByteMarks, SearchesStopAtTheirEnd) {
  ByteMarks marks(300);
  marks.Grow(200);
  marks.Mark(10, 140);
  EXPECT_EQ(marks.NextUnmarked(10, 100), 100u) << "marked up to the end";
  EXPECT_EQ(marks.NextMarked(0, 5), 5u) << "unmarked up to the end";
  EXPECT_EQ(marks.NextMarked(0, 200), 10u);
  EXPECT_EQ(marks.NextUnmarked(10, 200), 140u);
  EXPECT_EQ(marks.NextUnmarked(150, 150), 150u) << "an empty stretch";
  marks.Mark(140, 200);
  EXPECT_EQ(marks.NextUnmarked(10, 200), 200u) << "marked to the last byte";
  marks.Grow(100);
  EXPECT_EQ(marks.Size(), 200u) << "marks never shrink";
  marks.Grow(300);
  EXPECT_EQ(marks.NextUnmarked(10, 300), 200u) << "the bytes grown are unmarked";
  EXPECT_EQ(marks.NextMarked(200, 300), 300u);
}
