# ostrevo_add_tests(<name> LIBS <libs...> [LOCALES] [OWN_MAIN] [SOURCES ...])
# Builds every *.cpp of the calling folder's tests/ into one GoogleTest
# program and registers its cases with CTest.  LOCALES runs every case once
# under es_ES.UTF-8 and once under en_US.UTF-8; otherwise under es_ES.
# OWN_MAIN: the tests bring their own main (Qt tests create the application).
add_library(ostrevo_test_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp
            ${CMAKE_CURRENT_LIST_DIR}/scratch_home.cpp)

function(ostrevo_add_tests name)
  cmake_parse_arguments(T "LOCALES;OWN_MAIN" "" "LIBS;SOURCES" ${ARGN})
  if(T_SOURCES)
    set(srcs ${T_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  add_executable(${name} ${srcs} $<TARGET_OBJECTS:ostrevo_test_defaults>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    OSTREVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures"
    OSTREVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OSTREVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_LOCALES)
    set(locales es_ES en_US)
  else()
    set(locales es_ES)
  endif()
  foreach(loc ${locales})
    if(T_LOCALES)
      set(prefix "${loc}.")
    else()
      set(prefix "")
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "LC_ALL=${loc}.UTF-8" TIMEOUT 300)
  endforeach()
endfunction()
