# Private sound servers as real sound inputs for tests: the CTest fixtures `pulseaudio` and
# `pipewire`, and a way to run a test program against each of them.
#
#   include(${PROJECT_SOURCE_DIR}/tests/capture/SoundServerFixture.cmake)
#   add_executable(my_tests ...)
#   target_link_libraries(my_tests PRIVATE scope_sound_test_support ...)
#   scope_add_sound_tests(my_tests LABELS my_module sound)
#
# Each server runs from a directory inside the build tree (sound_server_start.sh) and offers the
# null sinks scope_44100, scope_48000 and scope_192000 (16-bit stereo, full volume; default source
# scope_44100.monitor) on its own PulseAudio-protocol socket: PulseAudio itself, and PipeWire with
# its pulse protocol module, the server most desktops run. Every test of the program is registered
# once per server, its name prefixed with the server's ("pipewire:Suite.Test"), with PULSE_SERVER
# pointing at that server. ALSA's `pulse` device, which PortAudio lists as an input, reaches it
# through PULSE_SERVER too. A server is stopped, by its pid files, when the tests that need it are
# done.
#
# The tests of one server share its two sinks: one test's signal played into a sink would land in
# another test's capture of its monitor. RESOURCE_LOCK runs them one at a time, even under
# `ctest -j`.
#
# PULSE_SERVER is set through ENVIRONMENT_MODIFICATION, so that a test keeps its own ENVIRONMENT
# property for one more variable, and the labels are set by a script that CTest reads after the
# discovered tests: gtest_discover_tests of CMake 3.25 cannot pass a list as one property.
# scope_sound_test_support carries the ThreadSanitizer suppressions for the sound libraries into
# the test program, where no environment variable is needed.

set(SCOPE_SOUND_SERVERS pulseaudio pipewire)
set(_scope_sound_fixture_source_dir "${CMAKE_CURRENT_LIST_DIR}")

# The socket directory of the fixture server of `kind`.
function(scope_sound_server_dir kind out)
  set(${out} "${CMAKE_BINARY_DIR}/sound-server-${kind}" PARENT_SCOPE)
endfunction()

function(_scope_define_sound_server_fixtures)
  get_property(_defined GLOBAL PROPERTY SCOPE_SOUND_FIXTURES_DEFINED)
  if(_defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY SCOPE_SOUND_FIXTURES_DEFINED TRUE)
  foreach(kind IN LISTS SCOPE_SOUND_SERVERS)
    scope_sound_server_dir(${kind} dir)
    add_test(NAME ${kind}_server_start
             COMMAND sh "${_scope_sound_fixture_source_dir}/sound_server_start.sh" ${kind} "${dir}")
    add_test(NAME ${kind}_server_stop
             COMMAND sh "${_scope_sound_fixture_source_dir}/sound_server_stop.sh" "${dir}")
    set_tests_properties(${kind}_server_start PROPERTIES FIXTURES_SETUP ${kind} LABELS "capture;sound")
    set_tests_properties(${kind}_server_stop PROPERTIES FIXTURES_CLEANUP ${kind} LABELS "capture;sound")
  endforeach()

  file(READ "${_scope_sound_fixture_source_dir}/tsan.supp" SCOPE_TSAN_SUPPRESSIONS)
  configure_file("${_scope_sound_fixture_source_dir}/tsan_suppressions.cpp.in"
                 "${CMAKE_BINARY_DIR}/sound-test-support/tsan_suppressions.cpp" @ONLY)
  add_library(scope_sound_test_support OBJECT "${CMAKE_BINARY_DIR}/sound-test-support/tsan_suppressions.cpp")
  target_compile_definitions(scope_sound_test_support INTERFACE
    SCOPE_SOUND_FIXTURE_SCRIPTS="${_scope_sound_fixture_source_dir}")
endfunction()

# Registers the tests of `target` once against each server, with the labels given.
#   scope_add_sound_tests(<target> LABELS <label>... [DISCOVERY_TIMEOUT <seconds>])
function(scope_add_sound_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT" "LABELS" ${ARGN})
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  set(_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_sound_labels.cmake")
  file(WRITE "${_script}" "")
  foreach(kind IN LISTS SCOPE_SOUND_SERVERS)
    scope_sound_server_dir(${kind} dir)
    gtest_discover_tests(${target}
      TEST_PREFIX "${kind}:"
      TEST_LIST ${target}_${kind}_tests
      DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT}
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                 FIXTURES_REQUIRED ${kind}
                 RESOURCE_LOCK ${kind}_sinks
                 ENVIRONMENT_MODIFICATION "PULSE_SERVER=set:unix:${dir}/native")
    file(APPEND "${_script}"
         "foreach(_test IN LISTS ${target}_${kind}_tests)\n"
         "  set_tests_properties(\"\${_test}\" PROPERTIES LABELS \"${arg_LABELS};${kind}\")\n"
         "endforeach()\n")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

_scope_define_sound_server_fixtures()
