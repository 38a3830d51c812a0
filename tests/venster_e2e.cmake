# The real program in a real window driven through WebKitWebDriver: the page against the backend
# on an NTFS image copy, from the scan to a restored file, and a destroy handed over by a second
# start. Only where the desktop program is built; it starts an X server, so it waits for the other
# window tests.
if(TARGET norvi_salv)
  add_test(NAME venster_e2e
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/venster_e2e.sh $<TARGET_FILE:norvi_salv> ${NORVI_FIXTURES}/ntfs-gewist.img)
  set_tests_properties(venster_e2e PROPERTIES LABELS "venster;traag" TIMEOUT 240 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
endif()
# The layout of the same window in every language at its minimum and default sizes,
# and no notice during a normal scan.
if(TARGET norvi_salv)
  add_test(NAME venster_opmaak
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/venster_e2e.sh --stappen venster_opmaak.py $<TARGET_FILE:norvi_salv> ${NORVI_FIXTURES}/ntfs-gewist.img)
  set_tests_properties(venster_opmaak PROPERTIES LABELS "venster;traag" TIMEOUT 240 RESOURCE_LOCK xvfb SKIP_RETURN_CODE 77)
endif()
