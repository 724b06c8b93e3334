' Type tests, TYPE codes, array bounds, the numeric constants and the functions left to modules.
print type(u), type("s"), type(1.5), type(1), "\n"
' expect: 0123
a[1] = 1
print type(a), " ", isarray(a), " ", isarray(a[1]), "\n"
' expect: 4 -1 0
print isstring("1"), isstring(1), " ", isinteger(1), isinteger(1.0), " ", isreal(1.0), isreal(1), "\n"
' expect: -10 -10 -10
print isnumeric(1), isnumeric(2.5), isnumeric("3"), "\n"
' expect: -1-10
print isdefined(u), isdefined(0), " ", isundef(u), isundef(""), "\n"
' expect: 0-1 -10
print isempty(u), isempty(""), isempty(" "), isempty(0), "\n"
' expect: -1-100
print ovtypeundef, ovtypestring, ovtypereal, ovtypeinteger, ovtypearray, "\n"
' expect: 01234
print lbound(5), " ", ubound("x"), " ", lbound(u), "\n"
' expect: undef undef undef
b[-2] = 0
b[3] = 0
print lbound(b), " ", ubound(b), "\n"
' expect: -2 3
print maxint, " ", minint, "\n"
' expect: 9223372036854775807 -9223372036854775808
print true, false, " ", undef, " ", pi, "\n"
' expect: -10 undef 3.141593e+00
print pi - 3.1415926, "\n"
' expect: 0
on error goto trap
print max(1, 2), "\n"
' expect: error 28
print min(1), "\n"
' expect: error 28
print imax(1, 2), "\n"
' expect: error 28
print imin(1, 2), "\n"
' expect: error 28
print gcd(4, 6), "\n"
' expect: error 28
print lcm(4, 6), "\n"
' expect: error 28
print atn(1), "\n"
' expect: error 28
print tan2(1, 1), "\n"
' expect: error 28
print cotan2(1, 1), "\n"
' expect: error 28
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
