# The recorder of the page tests' fake backend; tests/ui/neem_op.sh runs it.
if(TARGET norvi_main)
  add_executable(ui_opname ${CMAKE_CURRENT_SOURCE_DIR}/ui_opname.cpp)
  target_link_libraries(ui_opname PRIVATE test_hulp kern norvi_main GTest::gtest)
endif()
