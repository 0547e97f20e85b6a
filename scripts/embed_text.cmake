# embed_text.cmake: writes the bytes of IN as a C initializer list into OUT (cmake -DIN=... -DOUT=... -P).
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" body "${body}")
file(WRITE "${OUT}.tmp" "${body}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
