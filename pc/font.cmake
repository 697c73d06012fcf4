# The 8 x 16 text-mode font, turned at build time from a Debian console font
# (console-data's default8x16, which has all 256 CP437 glyphs) into constant
# data.  The build fails if the font lacks a glyph.
set(BBS_FONT_FILE /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "8x16 PSF console font with a Unicode table, gzipped")
if(NOT EXISTS ${BBS_FONT_FILE})
  message(FATAL_ERROR "font ${BBS_FONT_FILE} not found (Debian package console-data)")
endif()

# The browser edition brings its fontgen, built natively beforehand.
if(NOT TARGET fontgen)
  find_package(ZLIB REQUIRED)
  add_executable(fontgen ${CMAKE_CURRENT_SOURCE_DIR}/fontgen/fontgen.cpp ${CMAKE_CURRENT_SOURCE_DIR}/cp437.cpp)
  target_include_directories(fontgen PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
  set_target_properties(fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

set(BBS_FONT_CPP ${CMAKE_CURRENT_BINARY_DIR}/font8x16.cpp)
bbs_font_source(OUT ${BBS_FONT_CPP})
target_sources(pc PRIVATE ${BBS_FONT_CPP})
