# Previews: libvips (C++ API) for decoding, scaling and PNG; LibRaw (thread-safe build) for camera RAW.
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips-cpp)
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
target_link_libraries(kern_beeld PUBLIC PkgConfig::VIPS PkgConfig::LIBRAW)
