# The real program in a real window: under Xvfb, once with a session bus and once without (the
# socket guard). Only where the desktop program is built; one at a time, as both start an X server.
if(TARGET norvi_salv)
  foreach(soort bus socket)
    add_test(NAME venster_${soort}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/venster_proef.sh ${soort} $<TARGET_FILE:norvi_salv>)
    set_tests_properties(venster_${soort} PROPERTIES LABELS "venster;traag" TIMEOUT 240 RESOURCE_LOCK xvfb)
  endforeach()
endif()
