# ntfs_bouwer: the fixture tool that plants and deletes files in NTFS images through libntfs-3g.
# It is a tool, not part of the product: built without sanitizers (libntfs-3g is not built with
# them), and the fixtures target needs it.
pkg_check_modules(NTFS3G REQUIRED IMPORTED_TARGET libntfs-3g)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
add_executable(ntfs_bouwer ${CMAKE_CURRENT_SOURCE_DIR}/ntfs_bouwer.c)
set_target_properties(ntfs_bouwer PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)
target_link_libraries(ntfs_bouwer PRIVATE PkgConfig::NTFS3G OpenSSL::Crypto)
target_compile_options(ntfs_bouwer PRIVATE -fno-sanitize=all)
target_link_options(ntfs_bouwer PRIVATE -fno-sanitize=all)
add_dependencies(fixtures ntfs_bouwer)
# the fixture test hashes the data it reads back from the records
target_link_libraries(ntfs_bouwer_test PRIVATE OpenSSL::Crypto)
