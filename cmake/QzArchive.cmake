# Build-time use of the archive tool (qzarc, made in tools/). The commands name the
# target, so they may be used before tools/ is read.

# qz_pack_archive(OUTPUT <archive> SOURCE_DIR <dir> [VERSION 1|2|4] [COMPRESS]
#                 [KEY <string> | SECOND_KEY])
# Packs the tree below SOURCE_DIR into OUTPUT whenever a file of the tree changes.
function(qz_pack_archive)
  cmake_parse_arguments(A "COMPRESS;SECOND_KEY" "OUTPUT;SOURCE_DIR;VERSION;KEY" "" ${ARGN})
  if(NOT A_OUTPUT OR NOT A_SOURCE_DIR)
    message(FATAL_ERROR "qz_pack_archive needs OUTPUT and SOURCE_DIR")
  endif()
  set(options)
  if(A_VERSION)
    list(APPEND options -v ${A_VERSION})
  endif()
  if(A_COMPRESS)
    list(APPEND options -c)
  endif()
  if(DEFINED A_KEY)
    list(APPEND options -k ${A_KEY})
  endif()
  if(A_SECOND_KEY)
    list(APPEND options -K)
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${A_SOURCE_DIR}/*)
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND qzarc pack ${options} ${A_SOURCE_DIR} ${A_OUTPUT}
    DEPENDS qzarc ${inputs}
    COMMENT "Packing ${A_SOURCE_DIR} into ${A_OUTPUT}"
    VERBATIM)
endfunction()

# qz_embed_file(OUTPUT <source.cpp> INPUT <file> SYMBOL <name> [COMPRESS])
# Writes a C++ source that defines `const unsigned char <name>[]` and
# `const std::size_t <name>Size` with the bytes of INPUT (compressed into one block first
# with COMPRESS, the form DecompressArchiveData reads). Add OUTPUT to a target's sources.
function(qz_embed_file)
  cmake_parse_arguments(E "COMPRESS" "OUTPUT;INPUT;SYMBOL" "" ${ARGN})
  if(NOT E_OUTPUT OR NOT E_INPUT OR NOT E_SYMBOL)
    message(FATAL_ERROR "qz_embed_file needs OUTPUT, INPUT and SYMBOL")
  endif()
  set(options)
  if(E_COMPRESS)
    list(APPEND options -c)
  endif()
  add_custom_command(OUTPUT ${E_OUTPUT}
    COMMAND qzarc embed ${options} ${E_INPUT} ${E_OUTPUT} ${E_SYMBOL}
    DEPENDS qzarc ${E_INPUT}
    COMMENT "Embedding ${E_INPUT} as ${E_SYMBOL}"
    VERBATIM)
endfunction()
