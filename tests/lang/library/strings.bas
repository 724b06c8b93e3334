' String functions: search with and without "compare", ranges, replace, number texts, join.
print isundef(instr("abc", "x")), " ", instr("abc", ""), " ", instr("aXbx", "x"), " ", instr("abcabc", "bc", 3), "\n"
' expect: -1 1 4 5
option compare 1
print instr("aXbx", "x"), " ", instrrev("aXbX", "x"), " ", replace("AxBXc", "x", "_"), "\n"
' expect: 2 4 A_B_c
option compare 0
print instrrev("abcabc", "bc"), " ", instrrev("abcabc", "bc", 4), " ", isundef(instrrev("abcabc", "bc", 0)), "\n"
' expect: 5 2 -1
print mid("abcdef", -2), "|", mid("abcdef", 4, -2), "|", mid("abc", 5), "|", mid("abcdef", 2, 3), "|\n"
' expect: ef|cd||bcd|
print replace("aaaa", "a", "b", 2), " ", replace("aaaa", "a", "b", 10, 3), " ", replace("a.b.c", ".", "--"), "\n"
' expect: bbaa aabb a--b--c
print replace("abc", "", "x"), " ", replace("abc", "b", "x", undef, 9), " ", replace("abc", "b", "x", -1), "\n"
' expect: abc abc abc
print hex(255), " ", hex(0), " ", oct(8), " ", oct(0), " ", hex(-1), "\n"
' expect: FF 0 10 0 FFFFFFFFFFFFFFFF
print chr(65) & chr(321), " ", asc("A"), " ", isundef(asc("")), " ", asc(chr(-1)), "\n"
' expect: AA 65 -1 255
print ucase("abC1"), " ", lcase("ABc"), " [", trim("  x  "), "][", ltrim("  x "), "][", rtrim(" x  "), "]\n"
' expect: ABC1 abc [x][x ][ x]
print len("abc"), " ", len(1234), " ", isundef(len(undef)), " ", len(chr(0) & chr(0)), "\n"
' expect: 3 4 -1 2
print string(3, "xy"), " ", string(2, 65), " [", string(3, ""), "][", space(2), "][", space(-1), "]\n"
' expect: xxx AA [][  ][]
print left("abcdef", 2), " ", right("abcdef", 2), " [", left("ab", -1), "] ", right("ab", 10), "\n"
' expect: ab ef [] ab
print strreverse("abc"), " ", str(12), " ", str("s"), "\n"
' expect: cba 12 s
print chomp("ab\n"), "|", chomp("ab"), "|", chomp(undef), "|\n"
' expect: ab|ab||
print join(",", 1, 2, 3), " ", join("-", "a", undef, "b"), "\n"
' expect: 1,2,3 a--b
a[0] = "x"
a[1] = 2
a[2] = "z"
print join("-", a), "\n"
' expect: x-2-z
big = space(3000)
print len(replace(big, " ", "ab")), " ", instr(big & "x", "x"), "\n"
' expect: 6000 3001
