# ostrevo_add_tests(<name> LIBS <libs...> SOURCES <files...> [LOCALES]
#                   [GUI [XVFB [screen] | SCREENS <screens...>] [APP_NAME n] [APP_VERSION v] [PROGRAM_KIND k]
#                        [EXECUTABLE_NAME n] [KEEP_RUNNING] [FORM_FONT] [NO_SHARED]])
# Builds the SOURCES (paths relative to the calling folder) into one
# GoogleTest program and registers its cases with CTest.  LOCALES runs every
# case once under es_ES.UTF-8 and once under en_US.UTF-8; otherwise under
# es_ES.  Every program links test_support, whose scratch HOME and XDG
# folders are in place before main.
# GUI: window tests, with test_support/gui/gui_test_main.cpp as main: one
# QApplication named APP_NAME at APP_VERSION (left as Qt sets them when not
# given), on the offscreen platform or with XVFB on an Xvfb of its own
# (screen "1024x768x24" unless given); with SCREENS every case runs once on
# an Xvfb of each screen named ("1366x768x24 1024x768x24"), its name
# prefixed with the screen's size; the per-user settings in the scratch
# XDG_CONFIG_HOME.  PROGRAM_KIND (an AddsIni::ProgramKind) and
# EXECUTABLE_NAME set the INI access of that program; KEEP_RUNNING keeps the
# application when its last window closes; FORM_FONT shows the windows in
# the programs' own font; NO_SHARED leaves the window layer's shared Adds
# out.
function(ostrevo_add_tests name)
  cmake_parse_arguments(T "LOCALES;GUI;KEEP_RUNNING;FORM_FONT;NO_SHARED"
                        "APP_NAME;APP_VERSION;PROGRAM_KIND;EXECUTABLE_NAME;XVFB" "LIBS;SOURCES;SCREENS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrevo_add_tests(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_SOURCES)
    message(FATAL_ERROR "ostrevo_add_tests(${name}): no SOURCES")
  endif()
  set(srcs ${T_SOURCES})
  if("XVFB" IN_LIST T_KEYWORDS_MISSING_VALUES)
    set(T_XVFB "1024x768x24")
  endif()
  if(T_SCREENS)
    if(T_XVFB)
      message(FATAL_ERROR "ostrevo_add_tests(${name}): XVFB or SCREENS, not both")
    endif()
    list(GET T_SCREENS 0 T_XVFB)
  endif()
  if(NOT T_GUI AND (T_XVFB OR T_APP_NAME OR T_APP_VERSION OR T_PROGRAM_KIND OR T_EXECUTABLE_NAME
                    OR T_KEEP_RUNNING OR T_FORM_FONT OR T_NO_SHARED))
    message(FATAL_ERROR "ostrevo_add_tests(${name}): window-test options need GUI")
  endif()
  if(T_GUI)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/test_support/gui/gui_test_main.cpp)
  endif()
  add_executable(${name} ${srcs} $<TARGET_OBJECTS:test_support_defaults>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    OSTREVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
    OSTREVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OSTREVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_GUI)
    target_link_libraries(${name} PRIVATE test_support_gui)
    target_compile_definitions(${name} PRIVATE
      OSTREVO_TEST_APP_NAME="${T_APP_NAME}" OSTREVO_TEST_APP_VERSION="${T_APP_VERSION}")
    if(T_XVFB)
      target_compile_definitions(${name} PRIVATE OSTREVO_TEST_XVFB_SCREEN="${T_XVFB}")
    endif()
    if(T_PROGRAM_KIND)
      target_compile_definitions(${name} PRIVATE OSTREVO_TEST_PROGRAM_KIND=${T_PROGRAM_KIND})
    endif()
    if(T_EXECUTABLE_NAME)
      target_compile_definitions(${name} PRIVATE OSTREVO_TEST_EXECUTABLE_NAME="${T_EXECUTABLE_NAME}")
    endif()
    foreach(flag KEEP_RUNNING FORM_FONT NO_SHARED)
      if(T_${flag})
        target_compile_definitions(${name} PRIVATE OSTREVO_TEST_${flag})
      endif()
    endforeach()
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(T_LOCALES)
    set(locales es_ES en_US)
  else()
    set(locales es_ES)
  endif()
  set(screens "")
  foreach(screen ${T_SCREENS})
    list(APPEND screens ${screen})
  endforeach()
  if(NOT screens)
    set(screens "-")
  endif()
  foreach(loc ${locales})
    foreach(screen ${screens})
      set(prefix "")
      set(args "")
      if(T_LOCALES)
        string(APPEND prefix "${loc}.")
      endif()
      if(NOT screen STREQUAL "-")
        string(REGEX REPLACE "x[0-9]+$" "" size "${screen}")
        string(APPEND prefix "${size}.")
        set(args "--xvfb-screen=${screen}")
      endif()
      gtest_discover_tests(${name} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60 EXTRA_ARGS ${args}
        PROPERTIES ENVIRONMENT "LC_ALL=${loc}.UTF-8" TIMEOUT 300)
    endforeach()
  endforeach()
endfunction()
