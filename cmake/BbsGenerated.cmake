# Build-time data made by the project's tools, shared by the native build
# and the browser edition (hosts/web).  The tools are the targets fontgen,
# modc, showgen, introkit and embed: built in the same tree (native) or
# imported from a native build (web).
#
#   bbs_font_source(OUT font.cpp)
#     The 8 x 16 text font as constant data, from BBS_FONT_FILE.
#
#   bbs_tune(NAME QORapp OUT dir/QORapp.dat)
#     The tune content/tunes/NAME.tune compiled by modc.
#
#   bbs_default_show(DIR dir SOURCE_VAR var)
#     The intro's default show: its artwork drawn by showgen, its block
#     built by introkit from content/intro and embedded by embed as
#     intro::default_block_image; the generated source is put in `var`.

set(_bbs_root ${CMAKE_CURRENT_LIST_DIR}/..)

function(bbs_font_source)
  cmake_parse_arguments(ARG "" "OUT" "" ${ARGN})
  get_filename_component(dir ${ARG_OUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${ARG_OUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND fontgen ${BBS_FONT_FILE} ${ARG_OUT}
    DEPENDS fontgen ${BBS_FONT_FILE}
    COMMENT "Generating the 8x16 text font"
    VERBATIM)
endfunction()

function(bbs_tune)
  cmake_parse_arguments(ARG "" "NAME;OUT" "" ${ARGN})
  set(src ${_bbs_root}/content/tunes/${ARG_NAME}.tune)
  get_filename_component(dir ${ARG_OUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${ARG_OUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND modc ${src} ${ARG_OUT}
    DEPENDS modc ${src}
    COMMENT "Compiling the tune ${ARG_NAME}.dat"
    VERBATIM)
endfunction()

function(bbs_default_show)
  cmake_parse_arguments(ARG "" "DIR;SOURCE_VAR" "" ${ARGN})
  set(content ${_bbs_root}/content/intro)
  set(show ${ARG_DIR})
  add_custom_command(
    OUTPUT ${show}/picture.png ${show}/font.png ${show}/glyphs.map
    COMMAND showgen ${content}/font.txt ${show}
    DEPENDS showgen ${content}/font.txt
    COMMENT "Drawing the default show's artwork"
    VERBATIM)
  add_custom_command(
    OUTPUT ${show}/default.blk
    COMMAND introkit build --config ${content}/show.ini
            --picture ${show}/picture.png --font ${show}/font.png
            --glyphs ${show}/glyphs.map --end-screen ${content}/end_screen.screen
            --settings ${BBS_SETTINGS_FILE} -o ${show}/default.blk
    DEPENDS introkit ${show}/picture.png ${show}/font.png ${show}/glyphs.map
            ${content}/end_screen.screen ${BBS_SETTINGS_FILE} ${content}/show.ini
            ${content}/scroll.txt
    COMMENT "Building the default show's block"
    VERBATIM)
  add_custom_command(
    OUTPUT ${show}/default_block_data.cpp
    COMMAND embed ${show}/default.blk ${show}/default_block_data.cpp intro::default_block_image
    DEPENDS embed ${show}/default.blk
    VERBATIM)
  set(${ARG_SOURCE_VAR} ${show}/default_block_data.cpp PARENT_SCOPE)
endfunction()
