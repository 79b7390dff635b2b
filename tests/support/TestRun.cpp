/*
 * Turns the outcome of RUN_ALL_TESTS into ctest's exit status. The checks run in order, so a
 * failure outranks an empty selection, and an empty selection outranks skips.
 */
#include "TestRun.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qarnis::testing {

int RunTestsForCtest() {
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  const int status = RUN_ALL_TESTS();
  // Listing tests runs none of them, so its status is returned before the empty-run check can
  // fire.
  if (GTEST_FLAG_GET(list_tests)) return status;
  if (status != 0) return status;
  if (run.test_to_run_count() == 0) {
    std::printf("No test matches the filter: a misspelt filter must not pass as an empty run.\n");
    return 1;
  }
  if (run.skipped_test_count() > 0) {
    std::printf("%d test(s) skipped themselves (reasons above): reported as skipped, not as passed.\n",
                run.skipped_test_count());
    return kSkippedExitCode;
  }
  return 0;
}

}  // namespace qarnis::testing
