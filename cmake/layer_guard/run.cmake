cmake_minimum_required(VERSION 3.25)
# cmake -DBINARY_DIR=<scratch> -DGENERATOR=<generator> -P run.cmake
# Configures the scratch project once per case: the allowed links must
# configure, each forbidden one must fail with its own message.
set(cases
    "allowed|"
    "core_links_up|core_up \\(core\\) links suite_data \\(suite_data\\), which is not below it"
    "suite_data_links_comms|suite_more \\(suite_data\\) links comms \\(comms\\), which is not below it"
    "program_links_program|b_logic \\(app:b\\) links a_logic \\(app:a\\): one program links another"
    "linked_later|comms \\(comms\\) links suite_data \\(suite_data\\), which is not below it"
    "topic_order|core_first links core_second, which comes after it in OSTREVO_TOPIC_ORDER"
    "qt_without_flag|a_logic is declared without QT but links Qt6::Widgets"
    "qt_target_without_flag|a_logic is declared without QT but links the Qt target ui_helpers"
    "qt_when_off|ostrevo_library\\(ui_helpers\\) needs Qt: declare it under if\\(OSTREVO_QT\\)"
    "unknown_layer|LAYER 'tools' is not one of"
    "group_program_links_program|g_y \\(app:g/y\\) links g_x \\(app:g/x\\): one program links another"
    "group_shared_links_program|g_shared \\(app:g\\) links g_x \\(app:g/x\\): the group's shared code links one of its programs"
    "include_across_programs|src/g/x/x.cpp: #include \"g/y/y.h\" is a header of g_y, which g_x may not link \\(g_x \\(app:g/x\\) links g_y \\(app:g/y\\): one program links another"
    "include_up_a_layer|src/core/core.h: #include \"suite/suite.h\" is a header of suite_up, which core_up may not link \\(core_up \\(core\\) links suite_up \\(suite_data\\), which is not below it"
    "include_window_in_logic|src/g/y/y.cpp: #include \"g/y/window.h\" is a header of g_y_window, which g_y may not link \\(g_y is declared without QT but links the Qt target g_y_window")
set(failures "")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 case)
  list(GET parts 1 expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${BINARY_DIR} -G ${GENERATOR} -DCASE=${case}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " text "${out}${err}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND failures "\n${case}: should configure, failed with:\n${err}")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "\n${case}: configured, should have failed")
  elseif(NOT text MATCHES "${expected}")
    string(APPEND failures "\n${case}: failed without '${expected}':\n${err}")
  else()
    message(STATUS "${case}: refused as it should be")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "layer guard:${failures}")
endif()
