# A private PulseAudio daemon as a real sound input for tests: the CTest fixture `pulse`.
#
#   include(${PROJECT_SOURCE_DIR}/tests/capture/PulseFixture.cmake)
#   scope_add_pulse_fixture()
#   target_link_libraries(my_tests PRIVATE scope_pulse_test_support)
#   gtest_discover_tests(my_tests TEST_LIST my_test_names PROPERTIES LABELS my_module
#                        ENVIRONMENT QT_QPA_PLATFORM=offscreen ${SCOPE_PULSE_TEST_PROPERTIES})
#   scope_add_sound_label(my_test_names my_module)
#
# The daemon runs from a directory inside the build tree and offers the null sinks scope_44100
# and scope_192000 (16-bit stereo, full volume, no rewinds; default source scope_44100.monitor)
# on its own socket. It is stopped, by its pid file, when the tests that need it are done.
# ALSA's `pulse` device, which PortAudio lists as an input, reaches it through PULSE_SERVER.
#
# The tests share the daemon's two sinks: one test's signal played into a sink would land in
# another test's capture of its monitor. RESOURCE_LOCK runs them one at a time, even under
# `ctest -j`.
#
# PULSE_SERVER is set through ENVIRONMENT_MODIFICATION, so that a test keeps its own ENVIRONMENT
# property for one more variable: gtest_discover_tests of CMake 3.25 cannot pass a list of
# variables in one property. scope_pulse_test_support carries the ThreadSanitizer suppressions
# for the sound libraries into the test program, where no environment variable is needed.

set(SCOPE_PULSE_DIR "${CMAKE_BINARY_DIR}/pulse-fixture")
set(SCOPE_PULSE_TEST_PROPERTIES
    FIXTURES_REQUIRED pulse
    RESOURCE_LOCK pulse_sinks
    ENVIRONMENT_MODIFICATION "PULSE_SERVER=set:unix:${SCOPE_PULSE_DIR}/native")
set(_scope_pulse_fixture_source_dir "${CMAKE_CURRENT_LIST_DIR}")

# Gives every test in the list variable `test_list`, which gtest_discover_tests(... TEST_LIST
# <test_list>) fills when CTest reads the discovered tests, the label `sound` besides `label`.
# Call it after that gtest_discover_tests, in the same directory.
function(scope_add_sound_label test_list label)
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${test_list}_sound_label.cmake")
  file(WRITE "${_script}"
       "foreach(_test IN LISTS ${test_list})\n"
       "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${label};sound\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

function(scope_add_pulse_fixture)
  get_property(_defined GLOBAL PROPERTY SCOPE_PULSE_FIXTURE_DEFINED)
  if(_defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY SCOPE_PULSE_FIXTURE_DEFINED TRUE)
  add_test(NAME pulse_fixture_start
           COMMAND sh "${_scope_pulse_fixture_source_dir}/pulse_fixture_start.sh" "${SCOPE_PULSE_DIR}")
  add_test(NAME pulse_fixture_stop
           COMMAND sh "${_scope_pulse_fixture_source_dir}/pulse_fixture_stop.sh" "${SCOPE_PULSE_DIR}")
  set_tests_properties(pulse_fixture_start PROPERTIES FIXTURES_SETUP pulse LABELS "capture;sound")
  set_tests_properties(pulse_fixture_stop PROPERTIES FIXTURES_CLEANUP pulse LABELS "capture;sound")

  file(READ "${_scope_pulse_fixture_source_dir}/tsan.supp" SCOPE_TSAN_SUPPRESSIONS)
  configure_file("${_scope_pulse_fixture_source_dir}/tsan_suppressions.cpp.in"
                 "${CMAKE_BINARY_DIR}/pulse-test-support/tsan_suppressions.cpp" @ONLY)
  add_library(scope_pulse_test_support OBJECT "${CMAKE_BINARY_DIR}/pulse-test-support/tsan_suppressions.cpp")
endfunction()
