# A program: its own main.cpp on the runner of the build it is in
# (app/runner.h): the native runner, or the page's in the browser edition,
# where web/CMakeLists.txt gives bbs_web_program the link options of a page
# and the data files it carries.
#
#   bbs_program(NAME LIBS library... [DATA file...])
#     DATA   files the program reads from its own directory (the tunes):
#            found beside it natively, carried inside the page's program
function(bbs_program name)
  cmake_parse_arguments(ARG "" "" "LIBS;DATA" ${ARGN})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} app)
  if(EMSCRIPTEN)
    bbs_web_program(${name} DATA ${ARG_DATA})
  endif()
endfunction()
