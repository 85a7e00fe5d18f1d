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

# vrn2_test(NAME name LABEL label SOURCES src... [LIBS lib...] [FIXTURES fixture...])
# A GoogleTest binary whose cases CTest discovers one by one; every case gets the
# project's test environment and its label.
function(vrn2_test)
  cmake_parse_arguments(ARG "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;FIXTURES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE vrn2_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props LABELS ${ARG_LABEL}
            ENVIRONMENT "VRN2_NO_MSGBOX=1;VRN2_NET_LOOPBACK_ONLY=1;VRN2_BUILD_DIR=${CMAKE_BINARY_DIR};VRN2_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            TIMEOUT ${ARG_TIMEOUT})
  if(ARG_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
