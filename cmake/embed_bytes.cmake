# Writes the bytes of INPUT into OUTPUT as a C++ array named NAME, with NAME Size beside it:
#   cmake -DINPUT=en.mo -DOUTPUT=english_catalogue.cpp -DNAME=kEnglishCatalogue -P embed_bytes.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT} by cmake/embed_bytes.cmake; do not edit.
#include <cstddef>
extern const unsigned char ${NAME}[];
extern const size_t ${NAME}Size;
const unsigned char ${NAME}[] = {
${bytes}0x00};
const size_t ${NAME}Size = sizeof(${NAME}) - 1;
")
