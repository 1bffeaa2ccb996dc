# Writes OUT, a C++ source that defines the bytes of the file IN as `const unsigned char NAME[]`
# and their count as `const std::size_t NAMESize`, in namespace NAMESPACE: a file compiled into
# the library, so that nothing reads it at run time.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR count "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no {n}).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
get_filename_component(source_name ${IN} NAME)
set(text "// Generated from ${source_name} by cmake/EmbedFile.cmake; do not edit.\n")
string(APPEND text "#include <cstddef>\n\nnamespace ${NAMESPACE} {\n\n")
string(APPEND text "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}Size;\n\n")
string(APPEND text "alignas(16) const unsigned char ${NAME}[${count}] = {\n${bytes}};\n")
string(APPEND text "const std::size_t ${NAME}Size = ${count};\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
