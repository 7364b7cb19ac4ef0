# zedul_batch_tests(TARGET SHARDS n): the cases of the GoogleTest executable
# TARGET as CTest tests under their own names, as gtest_discover_tests names
# them (so "ctest -R NAME" still selects a case), but run by a few starts of
# the executable rather than one a case: under Wine a start is what costs,
# and now and then fails before the program runs.
#
# When ctest starts, the cases are listed (one start, again only when the
# executable has changed) and dealt round to n batches. Each batch is a
# test of its own, "TARGET[batch i/n]", the setup of a fixture: it runs the
# executable once for its cases (tests/batch/run_batch), trying again only
# a start that failed. Each case's test requires its batch's fixture, so
# that CTest runs the batch first even when the case alone is selected, and
# passes only when its case passed in that run (tests/batch/check_case).
set(ZEDUL_BATCH_DIR ${CMAKE_CURRENT_LIST_DIR})

function(zedul_batch_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS;TIMEOUT" "")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.batch)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batch_include.cmake)
  set(emulator "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator " \"${word}\"")
  endforeach()
  file(GENERATE OUTPUT ${include_file} CONTENT "# Made by zedul_batch_tests (tests/batch/BatchTests.cmake).
set(exe \"$<TARGET_FILE:${target}>\")
set(dir \"${dir}\")
set(emulator ${emulator})
set(shards ${arg_SHARDS})
set(runner \"${ZEDUL_BATCH_DIR}/run_batch\")
set(checker \"${ZEDUL_BATCH_DIR}/check_case\")
set(list \"\${dir}/cases\")
if(NOT EXISTS \"\${exe}\")
  add_test(\"${target}_NOT_BUILT\" \"${target}_NOT_BUILT\")
  return()
endif()
file(MAKE_DIRECTORY \"\${dir}\")
if(NOT EXISTS \"\${list}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list}\")
  execute_process(COMMAND bash \"\${runner}\" --list \"\${list}\" -- \${emulator} \"\${exe}\"
                  WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\" RESULT_VARIABLE listed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT listed EQUAL 0)
    message(WARNING \"${target}: the cases could not be listed: \${said}\")
    add_test(\"${target}_NOT_LISTED\" \"${target}_NOT_LISTED\")
    return()
  endif()
endif()
file(STRINGS \"\${list}\" cases)
# Every executable's include file runs in the one scope of the test file:
# its batches start empty, with none of the cases of the one before.
set(i 0)
foreach(shard RANGE 1 \${shards})
  unset(filter_\${shard})
endforeach()
foreach(case IN LISTS cases)
  math(EXPR shard \"\${i} % \${shards} + 1\")
  math(EXPR i \"\${i} + 1\")
  list(APPEND filter_\${shard} \"\${case}\")
  add_test(\"\${case}\" bash \"\${checker}\" \"\${dir}/batch\${shard}.out\" \"\${case}\")
  set_tests_properties(\"\${case}\" PROPERTIES FIXTURES_REQUIRED \"${target}_batch\${shard}\"
                       SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\" TIMEOUT 30)
  if(case MATCHES \"(^|\\\\.|/)DISABLED_\")
    set_tests_properties(\"\${case}\" PROPERTIES DISABLED TRUE)
  endif()
endforeach()
foreach(shard RANGE 1 \${shards})
  if(filter_\${shard})
    string(REPLACE \";\" \":\" filter \"\${filter_\${shard}}\")
    set(name \"${target}[batch \${shard}/\${shards}]\")
    add_test(\"\${name}\" bash \"\${runner}\" --run \"\${dir}/batch\${shard}.out\" \"\${filter}\" -- \${emulator} \"\${exe}\")
    set_tests_properties(\"\${name}\" PROPERTIES FIXTURES_SETUP \"${target}_batch\${shard}\" TIMEOUT ${arg_TIMEOUT}
                         WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
