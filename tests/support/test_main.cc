// The tests' main. Each test that calls the program's code makes a context of
// its own (support/test_context.h), so nothing one test's run said or opened
// is left for the next.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
