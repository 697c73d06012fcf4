# Build-time conversion of the art sources into constant data, by screenc
# (tools/screenc).
#
#   bbs_add_screens(TARGET lib NAMESPACE ns HEADER name.h SOURCES a.screen ...)
#     A static library `lib` (linking pc) whose header name.h declares, in
#     namespace ns, `extern const pc::TextScreen <screen>;` for every screen and
#     `const pc::TextScreen* find_screen(std::string_view name)`.  `place`
#     lines take their text from the settings file.
#
#   bbs_add_text_art(TARGET lib NAMESPACE ns HEADER name.h SOURCES a.art ...)
#     The same for text art pieces: `extern const std::vector<std::string> <piece>;`
#     (CP437 lines without line ends) and `find_piece(name)`.
#
#   bbs_settings (target): the header bbs_settings.h with
#     `namespace settings { inline constexpr std::string_view <key>; }` for every key.
#
# The settings file is BBS_SETTINGS_FILE, content/settings.conf unless a build
# supplies its own (-DBBS_SETTINGS_FILE=/path/to/settings.conf).

set(BBS_SETTINGS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/content/settings.conf
    CACHE FILEPATH "Names, telephone numbers and passwords built into the screens")

function(_bbs_art_sources out)
  set(files)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(_bbs_art_library mode)
  cmake_parse_arguments(ARG "" "TARGET;NAMESPACE;HEADER" "SOURCES" ${ARGN})
  if(NOT ARG_TARGET OR NOT ARG_NAMESPACE OR NOT ARG_HEADER OR NOT ARG_SOURCES)
    message(FATAL_ERROR "bbs_add_${mode}: TARGET, NAMESPACE, HEADER and SOURCES are required")
  endif()
  _bbs_art_sources(sources ${ARG_SOURCES})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_generated)
  set(header ${dir}/${ARG_HEADER})
  set(source ${dir}/${ARG_TARGET}_data.cpp)
  get_filename_component(header_dir ${header} DIRECTORY)
  set(extra)
  set(deps)
  if(mode STREQUAL "screens")
    set(extra --settings ${BBS_SETTINGS_FILE})
    set(deps ${BBS_SETTINGS_FILE})
  endif()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${header_dir}
    COMMAND screenc ${mode} --namespace ${ARG_NAMESPACE} --include ${ARG_HEADER}
            --out-header ${header} --out-source ${source} ${extra} ${sources}
    DEPENDS screenc ${sources} ${deps}
    COMMENT "Compiling ${mode} into ${ARG_TARGET}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC ${source} ${header})
  target_include_directories(${ARG_TARGET} PUBLIC ${dir})
  target_link_libraries(${ARG_TARGET} PUBLIC pc)
endfunction()

function(bbs_add_screens)
  _bbs_art_library(screens ${ARGN})
endfunction()

function(bbs_add_text_art)
  _bbs_art_library(art ${ARGN})
endfunction()

# The settings header, for every program that shows a setting in code.
set(_bbs_settings_dir ${CMAKE_CURRENT_BINARY_DIR}/bbs_settings_generated)
add_custom_command(
  OUTPUT ${_bbs_settings_dir}/bbs_settings.h
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_bbs_settings_dir}
  COMMAND screenc settings --out-header ${_bbs_settings_dir}/bbs_settings.h ${BBS_SETTINGS_FILE}
  DEPENDS screenc ${BBS_SETTINGS_FILE}
  COMMENT "Compiling the build settings"
  VERBATIM)
add_custom_target(bbs_settings_header DEPENDS ${_bbs_settings_dir}/bbs_settings.h)
add_library(bbs_settings INTERFACE)
target_include_directories(bbs_settings INTERFACE ${_bbs_settings_dir})
add_dependencies(bbs_settings bbs_settings_header)
