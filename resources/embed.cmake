# Writes the bytes of INPUT as a C++ array named NAME into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE ${OUTPUT}
  "#include <cstddef>\n"
  "extern const char ${NAME}[] = {${body} 0};\n"
  "extern const std::size_t ${NAME}Size = ${size};\n")
