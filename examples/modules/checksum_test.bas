' The checksum module against the published check values.
import "checksum.bas"
print crc32("123456789"), "\n"
' expect: 3421780262
print crc32(""), " ", adler32(""), "\n"
' expect: 0 1
print adler32("Wikipedia"), "\n"
' expect: 300286872
print fnv1a("a"), "\n"
' expect: 3826002220
' A checksum can be continued: the seed is the checksum of what came before.
print crc32("6789", crc32("12345")) = crc32("123456789"), "\n"
' expect: -1
' Strings may hold zero bytes.
print crc32("a\000b") <> crc32("ab"), "\n"
' expect: -1
on error goto bad
print crc32("x", -1)
print "not reached\n"
bad:
print error(), "\n"
' expect: 257
