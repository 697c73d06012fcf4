# Writes a man page from a program's own --help text, so that the page and
# the program never disagree.  Run as a script:
#   cmake -DPROGRAM=bin/introkit -DNAME=introkit -DSUMMARY="..." [-DCOMMANDS="build;check;dump"]
#         -DVERSION=0.1.0 -DSEE_ALSO="intro;screentool" -DOUT=introkit.1 -P man_page.cmake
# The help texts go in as they stand (no filling), one section for the
# program and one for each subcommand; a FILES section says where the
# shipped data is looked for.

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${code})")
  endif()
  # roff: backslashes escaped, a leading dot or quote kept as text.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(TOUPPER "${NAME}" upper)
set(page ".TH ${upper} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
help_of(main)
string(APPEND page ".SH DESCRIPTION\n.nf\n${main}\n.fi\n")
foreach(command IN LISTS COMMANDS)
  help_of(text ${command})
  string(APPEND page ".SH \"${upper} ${command}\"\n.nf\n${text}\n.fi\n")
endforeach()
string(APPEND page [=[
.SH FILES
The data shipped with the programs (the tunes QORapp.dat and VEXO.dat, the
settings file settings.conf, the default show default.blk and its parts in
show/) is looked for, in this order:
.IP 1. 3
.IR DIR /../share/bbsport/,
where
.I DIR
holds the program itself (an install: /usr/bin and /usr/share/bbsport);
.IP 2. 3
.I DIR
itself (files copied beside the program);
.IP 3. 3
.IR DIR /../data/
(the build tree).
.PP
The interview programs look for their tune in the current directory first.
]=])
if(SEE_ALSO)
  set(refs)
  foreach(other IN LISTS SEE_ALSO)
    list(APPEND refs "\\fB${other}\\fR(1)")
  endforeach()
  list(JOIN refs ", " refs)
  string(APPEND page ".SH \"SEE ALSO\"\n${refs}\n")
endif()
file(WRITE ${OUT} "${page}")
