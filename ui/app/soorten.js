// generated, do not edit by hand: soortenlijst (ontwerp/soortenlijst.cpp) writes it from the table of file
// types in src/kern/bestandssoort.cpp; cmake --build build --target soortenlijst_bijwerken
// ---------------------------------------------------------------- file types

// The extensions whose results get a thumbnail in the grid: pictures (shown as they are or
// converted) and clips.
var BEELD_EXT = ["arw", "avif", "bmp", "cr2", "cr3", "dng", "eps", "gif", "heic", "heif", "ico", "jfif", "jpeg", "jpg", "jxr", "nef", "nrw", "orf", "pef", "png", "psb", "psd", "raf", "rw2", "sr2", "srf", "tif", "tiff", "wdp", "webp"];
var VIDEO_EXT = ["m4v", "mp4", "webm"];
