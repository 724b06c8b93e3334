' The functions of the checksum module (checksum.so in a directory of the configuration key
' "module"). Put this file in a directory of the key "include" and write: import checksum.bas
declare sub crc32 alias "checksum_crc32" lib "checksum"
declare sub adler32 alias "checksum_adler32" lib "checksum"
declare sub fnv1a alias "checksum_fnv1a" lib "checksum"
