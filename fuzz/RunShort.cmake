# One short fuzz run: FUZZER with FLAGS, writing new inputs into WORK (emptied first) and reading the seed
# folders SEEDS, when there are any, without ever writing to them.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} ${FLAGS} ${WORK} ${SEEDS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
