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
    "unknown_layer|LAYER 'tools' is not one of")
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
