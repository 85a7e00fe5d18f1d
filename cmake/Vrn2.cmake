# vrn2_library(NAME [DIR dir] [DEPS lib...])
# One static library per subsystem folder; every .cpp in the folder belongs to it,
# so adding a file never means editing a shared list.
function(vrn2_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  add_library(vrn2_${name} STATIC ${sources})
  target_include_directories(vrn2_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vrn2_${name} PUBLIC ${ARG_DEPS})
endfunction()

# The environment of every test: no message boxes, the network guard, and where
# the build and the sources are.
function(vrn2_test_environment out labels)
  set(env "VRN2_NO_MSGBOX=1;VRN2_NET_LOOPBACK_ONLY=1;VRN2_BUILD_DIR=${CMAKE_BINARY_DIR};VRN2_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if("gl" IN_LIST labels)
    # X11 and Mesa keep allocations to the end and unload the modules that made
    # them before the leak check runs, so their reports can't even be named in
    # a suppression. Leak checking stays on for everything without a display.
    string(APPEND env ";ASAN_OPTIONS=detect_leaks=0")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# vrn2_test(NAME name LABEL label... SOURCES src... [LIBS lib...]
#           [FIXTURES fixture...] [TIMEOUT seconds] [WHOLE] [SERIAL])
# A GoogleTest binary whose cases CTest discovers one by one, each with the
# project's test environment and its labels. WHOLE registers the binary as one
# test instead (whole-program runs); SERIAL keeps other tests from running
# beside it (a window that needs the keyboard's focus).
function(vrn2_test)
  cmake_parse_arguments(ARG "WHOLE;SERIAL" "NAME;TIMEOUT" "LABEL;SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE vrn2_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  vrn2_test_environment(test_env "${ARG_LABEL}")

  if(ARG_WHOLE)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES
      LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${test_env}")
    if(ARG_FIXTURES)
      set_tests_properties(${ARG_NAME} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    if(ARG_SERIAL)
      set_tests_properties(${ARG_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
    return()
  endif()

  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 TEST_LIST ${ARG_NAME}_TESTS
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # List-valued properties don't survive gtest_discover_tests' PROPERTIES (each
  # element becomes an argument of its own), so they are set on the discovered
  # tests by a script that CTest reads after the discovered list.
  set(list_props_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_list_properties.cmake)
  file(WRITE ${list_props_file}
    "if(${ARG_NAME}_TESTS)\n"
    "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES\n"
    "    LABELS \"${ARG_LABEL}\"\n"
    "    ENVIRONMENT \"${test_env}\")\n")
  if(ARG_FIXTURES)
    file(APPEND ${list_props_file}
      "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES FIXTURES_REQUIRED \"${ARG_FIXTURES}\")\n")
  endif()
  if(ARG_SERIAL)
    file(APPEND ${list_props_file}
      "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES RUN_SERIAL TRUE)\n")
  endif()
  file(APPEND ${list_props_file} "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${list_props_file})
endfunction()
