# Renders a program's icons from its own screen: runs it headless with a key
# script, takes a snapshot at a moment of its show, and cuts the icons out.
#   cmake -DPROGRAM=bin/intro -DICON_MAKER=icon_maker -DKEYS="<wait:9000>" -DAT_MS=6000
#         -DRECT="190;95;260;260" -DSIZES="48;128" -DOUT_DIR=icons -DNAME=intro -P icon.cmake
# Each size goes to OUT_DIR/SIZExSIZE/apps/NAME.png.
set(work ${OUT_DIR}/work/${NAME})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/icon.keys "${KEYS}\n")
# The key script ends the run after the snapshot (exit code 255): only the
# snapshot counts.
execute_process(
  COMMAND ${PROGRAM} --video=none --audio=none --keys=icon.keys --snapshot=screen.png@${AT_MS}
  WORKING_DIRECTORY ${work} OUTPUT_QUIET ERROR_QUIET)
if(NOT EXISTS ${work}/screen.png)
  message(FATAL_ERROR "${NAME}: no snapshot at ${AT_MS} ms")
endif()
foreach(size IN LISTS SIZES)
  file(MAKE_DIRECTORY ${OUT_DIR}/${size}x${size}/apps)
  execute_process(COMMAND ${ICON_MAKER} ${work}/screen.png ${RECT} ${size}
                          ${OUT_DIR}/${size}x${size}/apps/${NAME}.png
                  RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${NAME}: the ${size} pixel icon failed")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
