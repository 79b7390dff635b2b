// GoogleTest main for core tests.
#include <gtest/gtest.h>

#include "TestRun.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return qarnis::testing::RunTestsForCtest();
}
