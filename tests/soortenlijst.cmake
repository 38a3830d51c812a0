# The page's lists of file types are generated from the engine's table and committed (the page tests
# load ui/ as it is); the test fails when they are stale, the target writes them again.
add_executable(soortenlijst ${CMAKE_SOURCE_DIR}/ontwerp/soortenlijst.cpp)
target_link_libraries(soortenlijst PRIVATE kern_basis)
add_custom_target(soortenlijst_bijwerken COMMAND soortenlijst ${CMAKE_SOURCE_DIR}/ui/app/soorten.js)
add_test(NAME soortenlijst COMMAND soortenlijst --controleer ${CMAKE_SOURCE_DIR}/ui/app/soorten.js)
