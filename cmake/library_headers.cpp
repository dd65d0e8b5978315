// The object that carries the library folders' precompiled header (cmake/Qz.cmake,
// qz_library_headers); it defines nothing.
