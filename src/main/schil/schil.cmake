# The window shell: GTK 3 + WebKitGTK 4.1, with the page files of ui/ and the bridge script built in
# as a GResource. Whatever ui/ holds when the build is configured is embedded, with the behaviour
# script app.js joined from its parts in ui/app/ (ontwerp/voeg_app_samen.py).
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

file(GLOB ui_bestanden LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
set(ui_regels "")
foreach(bestand ${ui_bestanden})
  file(RELATIVE_PATH relatief ${CMAKE_SOURCE_DIR} ${bestand})
  get_filename_component(naam ${bestand} NAME)
  string(APPEND ui_regels "    <file alias=\"${naam}\">${relatief}</file>\n")
endforeach()
file(GLOB app_delen CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/app/*)
set(app_js ${CMAKE_CURRENT_BINARY_DIR}/pagina/app.js)
add_custom_command(
  OUTPUT ${app_js}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/ontwerp/voeg_app_samen.py ${app_js}
  DEPENDS ${app_delen} ${CMAKE_SOURCE_DIR}/ontwerp/voeg_app_samen.py
  COMMENT "app.js samenvoegen")
string(APPEND ui_regels "    <file alias=\"app.js\">pagina/app.js</file>\n")
# The program icon in its sizes, when the icon set is there.
file(GLOB icoon_bestanden CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/icons/hicolor/*/apps/com.norviplan.salv.png)
set(icoon_regels "")
foreach(bestand ${icoon_bestanden})
  file(RELATIVE_PATH relatief ${CMAKE_SOURCE_DIR} ${bestand})
  get_filename_component(map ${bestand} DIRECTORY)
  get_filename_component(map ${map} DIRECTORY)
  get_filename_component(maat ${map} NAME)
  string(APPEND icoon_regels "    <file alias=\"${maat}.png\">${relatief}</file>\n")
endforeach()
file(RELATIVE_PATH brug_relatief ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/schil/brug.js)
set(bron_xml ${CMAKE_CURRENT_BINARY_DIR}/norvi.gresource.xml)
file(CONFIGURE OUTPUT ${bron_xml} CONTENT "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<gresources>
  <gresource prefix=\"/com/norviplan/salv/ui\">
${ui_regels}  </gresource>
  <gresource prefix=\"/com/norviplan/salv/schil\">
    <file alias=\"brug.js\">${brug_relatief}</file>
  </gresource>
  <gresource prefix=\"/com/norviplan/salv/icoon\">
${icoon_regels}  </gresource>
</gresources>
" @ONLY)
set(bron_c ${CMAKE_CURRENT_BINARY_DIR}/norvi_bronnen.c)
add_custom_command(
  OUTPUT ${bron_c}
  COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${CMAKE_SOURCE_DIR} --sourcedir=${CMAKE_CURRENT_BINARY_DIR}
          --generate-source --c-name norvi
          --manual-register --target=${bron_c} ${bron_xml}
  DEPENDS ${bron_xml} ${ui_bestanden} ${app_js} ${icoon_bestanden} ${CMAKE_CURRENT_SOURCE_DIR}/schil/brug.js
  COMMENT "de pagina inbouwen")
set_source_files_properties(${bron_c} PROPERTIES COMPILE_OPTIONS "-Wno-unused-parameter;-Wno-overlength-strings")

file(GLOB schil_bronnen CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/schil/*.cpp)
add_executable(norvi_salv ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${schil_bronnen} ${bron_c})
target_include_directories(norvi_salv PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/schil)
target_link_libraries(norvi_salv PRIVATE norvi_main PkgConfig::GTK3 PkgConfig::WEBKIT)

# Installed as a desktop program: the program, its desktop entry, the icon in its sizes, and the file
# manager's service-menu entries that hand files and folders to it for destruction (the program keeps
# the text of the user's own copies of these in the page's language).
install(TARGETS norvi_salv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/com.norviplan.salv.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/kio/servicemenus DESTINATION ${CMAKE_INSTALL_DATADIR}/kio)
