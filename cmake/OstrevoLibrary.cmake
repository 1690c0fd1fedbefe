# ostrevo_library(NAME <target> LAYER <layer> [QT] SOURCES <files...>
#                 [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# ostrevo_program(NAME <target> LAYER <layer> [QT] SOURCES <files...> [DEPS <targets...>])
#
# A static library (or a program) of one layer: the repository root is its
# include folder, QT turns AUTOMOC on.  The layer order of DESIGN.md is
# checked once every folder is read, over what each target links (DEPS, and
# any target_link_libraries added later) and over the #include "..." lines
# of its sources, so a wrong link or a header used past its layer fails the
# configuration instead of building:
#   core < suite_data, comms (never each other) < ui_helpers < app:<program>, demo
# A layer links only the layers before it and itself; app:X never links app:Y.
# Programs that share code form a group: app:G/X links app:G (what the
# group's programs share) but never app:G/Y, and app:G links none of them.
# Inside a layer, the targets named in OSTREVO_TOPIC_ORDER link only targets
# earlier in it; a target without QT links neither Qt nor a QT target.  A QT
# target is declared only under if(OSTREVO_QT).  A header belongs to the
# target that lists it in SOURCES (or else to the target declared in its
# folder or the nearest one above), and a target includes only headers of
# targets it may link.
include_guard(GLOBAL)

set(OSTREVO_TOPIC_ORDER
    core_base
    core_text
    core_datetime
    core_files
    core_convert
    core_html
    core_geometry
    core_ini
    core_shell
    core_system
    core
    suite_data
    comms_network
    comms_serial
    comms
    ui_base
    ui_x11
    ui_input_rules
    ui_view
    ui_forms
    ui_controls
    ui_grid
    ui_sound
    ui_surfaces
    ui_tray
    ui_browse
    ui_system
    ui_process
    ui_helpers)

# The layers each layer may link (besides itself; an app:X also links app:X).
set(_ostrevo_allowed_core "")
set(_ostrevo_allowed_suite_data core)
set(_ostrevo_allowed_comms core)
set(_ostrevo_allowed_ui_helpers core suite_data comms)
set(_ostrevo_allowed_app core suite_data comms ui_helpers)
set(_ostrevo_allowed_demo core suite_data comms ui_helpers)

function(_ostrevo_layer_kind layer out)
  if(layer MATCHES "^app:[A-Za-z0-9_]+(/[A-Za-z0-9_]+)?$")
    set(${out} app PARENT_SCOPE)
  elseif(layer MATCHES "^(core|suite_data|comms|ui_helpers|demo)$")
    set(${out} ${layer} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(_ostrevo_declare kind)
  cmake_parse_arguments(L "QT" "NAME;LAYER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT L_NAME OR L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrevo_${kind}(${L_NAME}): NAME missing or unknown arguments: ${L_UNPARSED_ARGUMENTS}")
  endif()
  _ostrevo_layer_kind("${L_LAYER}" layer_kind)
  if(NOT layer_kind)
    message(FATAL_ERROR "ostrevo_${kind}(${L_NAME}): LAYER '${L_LAYER}' is not one of "
                        "core, suite_data, comms, ui_helpers, app:<program>, demo")
  endif()
  if(NOT L_SOURCES)
    message(FATAL_ERROR "ostrevo_${kind}(${L_NAME}): SOURCES lists no file")
  endif()
  if(L_QT AND NOT OSTREVO_QT)
    message(FATAL_ERROR "ostrevo_${kind}(${L_NAME}) needs Qt: declare it under if(OSTREVO_QT)")
  endif()

  if(kind STREQUAL "library")
    add_library(${L_NAME} STATIC ${L_SOURCES})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  else()
    if(L_PRIVATE_DEPS)
      message(FATAL_ERROR "ostrevo_program(${L_NAME}): a program's DEPS are private already")
    endif()
    add_executable(${L_NAME} ${L_SOURCES})
    target_link_libraries(${L_NAME} PRIVATE ${L_DEPS})
  endif()
  set_target_properties(${L_NAME} PROPERTIES OSTREVO_LAYER "${L_LAYER}" OSTREVO_USES_QT "${L_QT}")
  if(L_QT)
    set_target_properties(${L_NAME} PROPERTIES AUTOMOC ON)
  endif()
  set_property(GLOBAL APPEND PROPERTY OSTREVO_LAYERED_TARGETS ${L_NAME})
endfunction()

function(ostrevo_library)
  _ostrevo_declare(library ${ARGN})
endfunction()

function(ostrevo_program)
  _ostrevo_declare(program ${ARGN})
endfunction()

# Why <target> may not link <dep>, or "" when it may.
function(_ostrevo_link_fault target dep out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(layer ${target} OSTREVO_LAYER)
  get_target_property(uses_qt ${target} OSTREVO_USES_QT)
  if(NOT TARGET ${dep})
    return()
  endif()
  get_target_property(aliased ${dep} ALIASED_TARGET)
  if(aliased)
    set(dep ${aliased})
  endif()
  get_target_property(dep_layer ${dep} OSTREVO_LAYER)
  if(NOT dep_layer)
    # Not one of ours: only Qt is checked.
    if(dep MATCHES "^Qt6::" AND NOT uses_qt)
      set(${out} "${target} is declared without QT but links ${dep}" PARENT_SCOPE)
    endif()
    return()
  endif()
  get_target_property(dep_qt ${dep} OSTREVO_USES_QT)
  if(dep_qt AND NOT uses_qt)
    set(${out} "${target} is declared without QT but links the Qt target ${dep}" PARENT_SCOPE)
    return()
  endif()
  get_target_property(dep_type ${dep} TYPE)
  if(dep_type STREQUAL "EXECUTABLE")
    set(${out} "${target} links the program ${dep}" PARENT_SCOPE)
    return()
  endif()
  _ostrevo_layer_kind("${layer}" kind)
  _ostrevo_layer_kind("${dep_layer}" dep_kind)
  # A program of a group links what its group shares; nothing else of
  # another program.
  set(group "")
  if(kind STREQUAL "app")
    string(REGEX REPLACE "/.*" "" group "${layer}")
  endif()
  if(kind STREQUAL "app" AND dep_kind STREQUAL "app" AND NOT layer STREQUAL dep_layer)
    if(NOT dep_layer STREQUAL group)
      if(dep_layer MATCHES "^${group}/" AND NOT layer MATCHES "/")
        set(${out} "${target} (${layer}) links ${dep} (${dep_layer}): the group's shared code links one of its programs"
            PARENT_SCOPE)
      else()
        set(${out} "${target} (${layer}) links ${dep} (${dep_layer}): one program links another" PARENT_SCOPE)
      endif()
      return()
    endif()
  endif()
  if(NOT layer STREQUAL dep_layer AND NOT dep_layer STREQUAL group AND NOT dep_kind IN_LIST _ostrevo_allowed_${kind})
    set(${out} "${target} (${layer}) links ${dep} (${dep_layer}), which is not below it: "
               "core < suite_data, comms < ui_helpers < app:<program>, demo" PARENT_SCOPE)
    return()
  endif()
  list(FIND OSTREVO_TOPIC_ORDER ${target} at)
  list(FIND OSTREVO_TOPIC_ORDER ${dep} dep_at)
  if(at GREATER_EQUAL 0 AND dep_at GREATER_EQUAL at)
    set(${out} "${target} links ${dep}, which comes after it in OSTREVO_TOPIC_ORDER" PARENT_SCOPE)
  endif()
endfunction()

function(_ostrevo_check_layers)
  get_property(targets GLOBAL PROPERTY OSTREVO_LAYERED_TARGETS)
  set(faults "")
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(dep IN LISTS links)
      if(dep MATCHES "^(\\$<|-)")
        continue()
      endif()
      _ostrevo_link_fault(${target} ${dep} fault)
      if(fault)
        string(APPEND faults "\n  ${fault}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "The layer order forbids these links:${faults}")
  endif()
endfunction()

# The target a file of ours belongs to, in <out> ("" for none): the target
# that lists it, else the one declared in its folder or the nearest above.
function(_ostrevo_file_owner path out)
  get_property(owner GLOBAL PROPERTY "_ostrevo_owner:${path}")
  get_filename_component(dir "${path}" DIRECTORY)
  string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/" at)
  while(NOT owner AND at EQUAL 0)
    get_property(owner GLOBAL PROPERTY "_ostrevo_folder_owner:${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
    string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/" at)
  endwhile()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# Every #include "..." of a target's sources names a header of the target
# itself or of a target it may link: an include reaches past the layers as
# surely as a link does, since every target sees the whole repository.
function(_ostrevo_check_includes)
  get_property(targets GLOBAL PROPERTY OSTREVO_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    # A folder's first library owns the headers there that no target lists.
    get_target_property(type ${target} TYPE)
    get_property(folder_owner GLOBAL PROPERTY "_ostrevo_folder_owner:${dir}")
    if(NOT folder_owner AND NOT type STREQUAL "EXECUTABLE")
      set_property(GLOBAL PROPERTY "_ostrevo_folder_owner:${dir}" ${target})
    endif()
    get_target_property(sources ${target} SOURCES)
    set(paths "")
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
      set_property(GLOBAL PROPERTY "_ostrevo_owner:${path}" ${target})
      list(APPEND paths "${path}")
    endforeach()
    set_property(GLOBAL PROPERTY "_ostrevo_sources:${target}" "${paths}")
  endforeach()

  set(faults "")
  foreach(target IN LISTS targets)
    get_property(paths GLOBAL PROPERTY "_ostrevo_sources:${target}")
    get_target_property(include_dirs ${target} INCLUDE_DIRECTORIES)
    if(NOT include_dirs)
      set(include_dirs "")
    endif()
    list(FILTER include_dirs EXCLUDE REGEX "^\\$<")
    foreach(path IN LISTS paths)
      if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        continue()
      endif()
      file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      if(NOT includes)
        continue()
      endif()
      get_filename_component(here "${path}" DIRECTORY)
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        # As the compiler looks: the including file's folder, then the
        # target's include folders.
        set(found "")
        foreach(base IN ITEMS "${here}" LISTS include_dirs)
          get_filename_component(candidate "${header}" ABSOLUTE BASE_DIR "${base}")
          if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
            set(found "${candidate}")
            break()
          endif()
        endforeach()
        if(NOT found)
          continue()
        endif()
        _ostrevo_file_owner("${found}" owner)
        if(NOT owner OR owner STREQUAL target)
          continue()
        endif()
        _ostrevo_link_fault(${target} ${owner} fault)
        if(fault)
          string(REPLACE ";" "" fault "${fault}")
          set(shown "${path}")
          string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" at)
          if(at EQUAL 0)
            file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${path}")
          endif()
          string(APPEND faults "\n  ${shown}: #include \"${header}\" is a header of ${owner}, "
                               "which ${target} may not link (${fault})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "The layer order forbids these includes:${faults}")
  endif()
endfunction()

function(_ostrevo_check_layering)
  _ostrevo_check_layers()
  _ostrevo_check_includes()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} ID ostrevo_check_layers CALL _ostrevo_check_layering)
