# Writes a C++ source that holds a file's bytes, so that every build (gcc, mingw, emscripten)
# carries the file inside the program without reading it at run time:
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE.cpp -DSYMBOL=NAME -P embed-file.cmake
# The source defines `extern const unsigned char NAME[]` and `extern const std::size_t NAME_size`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Made by cmake/embed-file.cmake from ${INPUT}: do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
  "extern const std::size_t ${SYMBOL}_size = ${byte_count};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
