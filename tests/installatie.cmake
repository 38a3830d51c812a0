# What `cmake --install` and `cpack -G DEB` make of this build, checked in a temporary prefix.
add_test(NAME installatie
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/installatie_proef.sh ${CMAKE_BINARY_DIR} ${NORVI_FIXTURES}/beelden/duim.jpg)
set_tests_properties(installatie PROPERTIES LABELS traag TIMEOUT 300)
